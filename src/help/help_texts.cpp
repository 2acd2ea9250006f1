/*
 * Holds the text of the help menu, the six help pages and the three information pages, and hands
 * it out without drawing anything. The help texts are constants: arrays of lines form screens,
 * screens form pages, and helpPage() looks a page up by its number and returns a view into these
 * arrays. The information pages are built as new strings on each call, because they contain the
 * maker's details. The row each line appears on follows from its place in its list, since help.cpp
 * prints the lists from a fixed row downwards, so adding or removing a line moves everything below
 * it.
 */
#include "help/help_texts.hpp"

#include <string>

#include "frame/maker.hpp"

namespace korvelin::help {

namespace {

// Ten lines, like the main menu, so that printing from row 13 ends on row 22. Items 7 and 8 have
// no text but keep their rows, which leaves the exit on row 22. The digits must agree with
// showHelpMenu, which opens pages for 1 to 6 and leaves on 9.
constexpr std::string_view kMenuLines[] = {
    "  PRESS KEY TO SELECT",
    "  (1)  What this software does...",
    "  (2)  How to make it do that...",
    "  (3)  Format 1 Operation",
    "  (4)  Format 2 Operation",
    "  (5)  Format 3 Operation",
    "  (6)  Parting thoughts...",
    "  (7)  ",
    "  (8)  ",
    "  (9)  Exit Help",
};

// Page 1: what this software does. The page stops in the middle of its last sentence.
constexpr std::string_view kPage1Screen1[] = {
    " What this software DOES",
    "",
    "This software was written to time the laps of karts at endurance races, but",
    "it is not limited to them: any practice day or club race where one person",
    "sits by the track with a laptop can use it.  It offers three formats:",
    "",
    "  - practice timing of up to five karts, each timed independently;",
    "  - practice timing of up to three karts, with each lap split into",
    "    intervals;",
    "  - race timing that follows your own driver, the leader and the nearest",
    "    pursuer, with the split times between them.",
    "",
    "Before the start you enter the time available for the race or practice, so",
};

// Twelve lines, on rows 5 to 16. The text quotes 'TRACK LENGTH' the way the main menu spells it
// under key 7, so a change of that item has to be repeated here.
constexpr std::string_view kPage2Screen1[] = {
    "How to make this software DO all that:",
    "",
    "Every item of a menu is chosen with a single key; there is no need to press",
    "Enter afterwards.  Before you start timing, set up two things.",
    "",
    "First, the length of the race or practice session.  Press 6 for the",
    "'DURATION OF RACE' item and type the number of minutes (the default is 45).",
    "",
    "Second, the length of one lap.  Press 7 for the 'TRACK LENGTH' item and type",
    "it in miles.  The track length is used only when the data is saved to a",
    "file, to work out the speeds, so you may leave it out if you do not need",
    "them.",
};

// Page 3: format 1, the race format.
constexpr std::string_view kPage3Screen1[] = {
    "Format 1 Operation",
    "",
    "Format 1 is the race format.  Press 1 in the main menu to start it.",
    "",
    "The timing screen shows three columns.  The left column belongs to the race",
    "leader, the middle column to your own racer and the right column to the",
    "kart that follows your racer most closely.  Each column lists the lap times",
    "of its kart, and between the columns the split times show how far your",
    "racer is behind the leader and how far the follower is behind your racer,",
    "lap after lap.",
    "",
    "At the bottom of the screen three figures are kept up to date:",
    "",
    "  ELAPSED TIME     the time since the green flag",
    "  TIME REMAINING   the duration of the race less the elapsed time",
    "  LAPS REMAINING   the laps your racer can still complete in the time",
    "                   remaining at the pace of the laps so far",
    "",
};

// Has 18 lines, the most a screen can hold: they fill rows 5 to 22. A nineteenth line would land
// on row 23, where showHelpPage then prints the prompt from column 23 on. To add text, move lines
// to the next screen or add a screen.
constexpr std::string_view kPage3Screen2[] = {
    "Starting the race:",
    "",
    "Press F9 when the green flag drops.  This starts the race clock, and the",
    "elapsed time begins to count.  The karts cross the line for the first time",
    "some seconds later; press F5 as the leader crosses it to start the laps.",
    "",
    "Marking the laps:",
    "",
    "Each time one of the three karts crosses the line, press its key:",
    "",
    "  F1   the leader",
    "  F2   your racer",
    "  F3   the follower",
    "",
    "The karts cross in this order, so the keys are pressed in turn: F1, F2, F3,",
    "F1, F2, F3 and so on.  Lap times and split times are shown to a tenth of a",
    "second.",
    "",
};

// Also full at 18 lines. It ends with the question about F10 pressed by accident, and the next
// screen opens with the answer, so the two must stay neighbours.
constexpr std::string_view kPage3Screen3[] = {
    "Two limitations:",
    "",
    "1. All three karts must be on the same lap.  A kart that is lapped, or that",
    "   laps one of the others, cannot be followed in this format.",
    "",
    "2. Your racer never becomes the leader.  If your racer takes the lead, the",
    "   columns are not swapped: keep pressing F1 for the kart that was leading",
    "   and F2 for your racer.",
    "",
    "Ending the race:",
    "",
    "Press F10 when the chequered flag falls.  The timing stops and you are",
    "asked whether the data is to be saved.  If it is, type a file name, and the",
    "lap times, split times and statistics of the race are written to that",
    "file.",
    "",
    "Pressed F10 by accident?  Do not worry.",
    "",
};

// Only six lines; the rows below stay blank because showHelpPage clears the screen before each
// one. The text says what F7 does after F10 and so relies on the screen before it.
constexpr std::string_view kPage3Screen4[] = {
    "Press F7 to resume timing where it stopped: the race clock has kept running",
    "in the meantime.  F7 is also your second chance if you forgot to enter the",
    "track length before the race: end the timing with F10, enter the length",
    "when you are asked for it, and press F7 to carry on timing.",
    "",
    "Good luck in the race!",
};

// Page 4: format 2, the practice format.
constexpr std::string_view kPage4Screen1[] = {
    "Format 2 Operation:",
    "",
    "Format 2 is the practice format.  Press 2 in the main menu to start it.",
    "",
    "The identifier screen comes first.  Each car can be given an identifier:",
    "press the number of the car and type a name, a kart number or anything",
    "else that tells you which kart it is.  The first eight characters of the",
    "identifier head the car's column on the timing screen; the whole identifier",
    "is written to the file when the data is saved.  A car without an identifier",
    "is timed all the same.",
    "",
    "When every car has its identifier, press '9' to go on to the timing",
    "screen.",
    "",
    "The timing screen:",
    "",
    "Up to five drivers can be timed at once, each in a column of their own and",
    "each on a function key of their own:",
};

// The blank first line is meant to be there: the screen before ends with a colon, and this line
// separates the list of keys from the header as it would on a continuous page. The last line again
// ends with a colon, and its list opens the next screen.
constexpr std::string_view kPage4Screen2[] = {
    "",
    "  F1   car one",
    "  F2   car two",
    "  F3   car three",
    "  F4   car four",
    "  F5   car five",
    "",
    "The drivers are timed independently of each other.  The first press of a",
    "driver's key starts that driver's lap timer.  Every later press ends the",
    "lap, shows its time in the driver's column to a tenth of a second and starts",
    "the timer of the next lap at once.  The keys need not be pressed in any",
    "order: a driver who stops in the pits simply gets no lap until they come",
    "out again.",
    "",
    "When a column is full it scrolls by itself, so the latest laps are always",
    "on the screen.  Every lap is kept, not only those you can see.",
    "",
    "At the bottom of the screen three figures are kept up to date:",
};

// Opens with the three figures announced at the foot of the screen before, and closes with a
// question that the next screen answers. With 18 lines it is full, so an added line has to push
// another one over to the next screen.
constexpr std::string_view kPage4Screen3[] = {
    "",
    "  ELAPSED TIME     the time since the session was started",
    "  TIME REMAINING   the length of the session less the elapsed time",
    "  LAPS REMAINING   the laps still possible in the time remaining, worked",
    "                   out from the average lap of car one",
    "",
    "Put the driver whose remaining laps you want to know on car one.",
    "",
    "Starting and ending:",
    "",
    "Press F9 to start the session clock.  Then press each driver's key as the",
    "driver crosses the line for the first time, to start their lap timer.",
    "",
    "Press F10 to end the session.  The timing stops and you are asked whether",
    "the data is to be saved; type a file name, and every lap of every driver,",
    "with the statistics of each, is written to that file.",
    "",
    "Pressed F10 by accident?",
};

// Five lines that finish the page. The warning about the next lap follows from the clocks running
// on: the time between F10 and F7 is counted into the lap that was open.
constexpr std::string_view kPage4Screen4[] = {
    "Press F7 to resume timing.  The clocks have kept running while the timing",
    "was stopped, but the crossings in the meantime were not marked, so the next",
    "lap of each driver will be too long.",
    "",
    "Enjoy the practice!",
};

// Page 5: format 3, the interval practice format.
constexpr std::string_view kPage5Screen1[] = {
    "Format 3 Operation:",
    "",
    "Format 3 is the interval practice format.  Press 3 in the main menu to",
    "start it.",
    "",
    "Interval timing splits every lap into parts.  A marshal post, the end of",
    "the back straight, the entry of a hairpin: any point of the track that you",
    "can see from where you sit can end an interval.  The interval times show",
    "where on the track a driver gains time and where they lose it, which the",
    "lap time alone cannot tell.",
    "",
    "Up to three drivers can be timed at once, and each lap can be split into",
    "as many as nine intervals.  The last interval of a lap always ends at the",
    "start and finish line.",
    "",
    "The identifier screen:",
    "",
    "As in format 2, each car can be given an identifier by pressing its",
};

// Begins in the middle of a sentence: the screen before ends with "by pressing its" and this one
// goes on with "number". When either screen is rewrapped, check that the sentence still joins
// across the break. The heading for the keys stands at the foot, and the table itself comes on the
// next screen.
constexpr std::string_view kPage5Screen2[] = {
    "number and typing the identifier.  Format 3 adds one item to this screen:",
    "press 6 to enter the number of intervals per lap, from 1 to 9.  The same",
    "number applies to all three drivers.  Choose points that are easy to see",
    "and that the karts pass in the same order every lap.",
    "",
    "When the identifiers and the number of intervals are entered, press '9' to",
    "go on to the timing screen.",
    "",
    "The timing screen:",
    "",
    "Each driver has a column.  As the driver passes the end of an interval,",
    "press the driver's key and the interval time appears in the column; the",
    "intervals of one lap stand one below the other, and a new lap begins after",
    "the last interval.  A running lap timer at the bottom of the screen shows",
    "how long each driver's current lap has lasted so far.",
    "",
    "The keys:",
    "",
};

// The table is laid out with blanks in two columns, the three car keys on the left and the session
// keys on the right, so a longer entry on the left shifts the right side of its row. The final
// sentence runs on into the next screen.
constexpr std::string_view kPage5Screen3[] = {
    "  F1   car one      F9    starts the session clock",
    "  F2   car two      F10   ends the session",
    "  F3   car three    F7    resumes timing after F10",
    "",
    "F1 to F3, F7, F9 and F10 work as they do in the other formats.  The first",
    "press of a driver's key starts the driver's timer; each later press ends an",
    "interval and starts the next one.  Press the key at the same points of the",
    "track every lap, or the intervals will not line up from one lap to the",
    "next.",
    "",
    "With three drivers and several intervals the keys come thick and fast.",
    "Start with two or three intervals per lap and add more once you know the",
    "rhythm of the session.",
    "",
    "Saving the data:",
    "",
    "Press F10 to end the session and type a file name to save the data.  The",
    "file lists every interval time of every lap of every driver, and those",
};

// The first line completes "and those" from the screen before. Without that screen it would seem
// to speak of the statistics, which the next paragraph calls wrong for this format.
constexpr std::string_view kPage5Screen4[] = {
    "times are right.",
    "",
    "A word of warning about the statistics: the totals, the fastest and the",
    "slowest laps, the averages and the speeds at the end of the file are worked",
    "out as if every interval were a lap.  For interval timing they are",
    "therefore wrong.  Work out the lap statistics from the listed times",
    "yourself, or use format 2 when you need them.",
    "",
    "Updates:",
    "",
    "Interval timing is the newest part of this software and the part that will",
    "change the most.  An update that puts the statistics right for interval",
    "timing is on its way, and so are more drivers and a way to compare the",
    "intervals of two laps side by side.",
    "",
    "If you register (see REGISTERING in the main menu) you will be told as",
    "soon as the update is ready.",
    "",
};

// "Until then" refers to the update promised on the screen before, so this screen has to be
// changed together with that paragraph.
constexpr std::string_view kPage5Screen5[] = {
    "Until then, the interval times themselves are all you need to see where on",
    "the track the time is won and lost.",
    "",
    "Happy timing!",
};

// Page 6: parting thoughts.
constexpr std::string_view kPage6Screen1[] = {
    "Is it really that difficult?",
    "",
    "Not really.  The best way to learn this software is to practise with it",
    "before you go to the track.  Sit in front of the television during a race,",
    "pick a few cars and time them.  After one race the keys come naturally, and",
    "at the track you can keep your eyes on the karts instead of the keyboard.",
    "",
    "So, you found a bug.....",
    "",
    "No software is perfect, and this one is no exception.  If something does",
    "not work the way these pages say it should, please write and tell me: say",
    "what you did, what you expected and what happened instead.  The mail",
    "addresses are on the REGISTERING page of the main menu.  Every report is",
    "read, and the faults found are put right in the next update.",
    "",
    "Thank you for helping.",
};

// The heading must remain the first line of this screen; the test of page six looks for it at
// index 0, while it searches the whole first screen for the heading about bugs.
constexpr std::string_view kPage6Screen2[] = {
    "What?!?  You want me to register?!?",
    "",
    "Yes, but it costs nothing: the software is free.  All I ask for is your",
    "opinion.  Tell me what you like, what you do not and what you would like it",
    "to do; your suggestions shape the next version.  And if your team or track",
    "needs a change of its own, just ask: custom changes can be made.",
};

// Each page is an array of screens, even when it has just one, so that pages of any length can be
// listed in the same table. A screen pairs a view of its lines with the prompt shown under them.
constexpr HelpScreen kPage1[] = {{kPage1Screen1, kContinuePrompt}};
constexpr HelpScreen kPage2[] = {{kPage2Screen1, kContinuePrompt}};
// The prompt is only text: showHelpPage goes through the array in order, whatever the prompts say.
// On this page the third and fourth screens both have the continue prompt, and the layout table in
// help_test.cpp expects that.
constexpr HelpScreen kPage3[] = {
    {kPage3Screen1, kNextScreenPrompt},
    {kPage3Screen2, kNextScreenPrompt},
    {kPage3Screen3, kContinuePrompt},
    {kPage3Screen4, kContinuePrompt},
};
constexpr HelpScreen kPage4[] = {
    {kPage4Screen1, kNextScreenPrompt},
    {kPage4Screen2, kNextScreenPrompt},
    {kPage4Screen3, kNextScreenPrompt},
    {kPage4Screen4, kContinuePrompt},
};
// Five screens, the longest page, so it takes five keys to get back to the help menu. The order
// matters here more than elsewhere, because sentences run across the breaks between the first
// four.
constexpr HelpScreen kPage5[] = {
    {kPage5Screen1, kNextScreenPrompt}, {kPage5Screen2, kNextScreenPrompt},
    {kPage5Screen3, kNextScreenPrompt}, {kPage5Screen4, kNextScreenPrompt},
    {kPage5Screen5, kContinuePrompt},
};
constexpr HelpScreen kPage6[] = {
    {kPage6Screen1, kNextScreenPrompt},
    {kPage6Screen2, kContinuePrompt},
};

// The order is the numbering: page n stands at index n - 1. The entries are spans because the
// pages have different numbers of screens. A seventh page would be accepted by helpPage() at once,
// but the menu text and the key range in showHelpMenu would have to grow with it.
constexpr std::span<const HelpScreen> kPages[] = {kPage1, kPage2, kPage3, kPage4, kPage5, kPage6};

// Only ever lengthens: a text already at or over the width comes back unchanged, so a row that is
// too long is not cut here. The text is taken by value, which lets the caller move a string in and
// get the same one back, filled up.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// A string literal and a string_view cannot be joined with +, so the maker's details become
// strings before they are built into a line.
std::string str(std::string_view text) { return std::string(text); }

// The paragraph about the name on the header line, shared by the about and registering pages.
std::vector<std::string> nameParagraph() {
  // Returned as a new list on each call, so a caller may move the lines out or alter them;
  // aboutLines() does both. The three lines count towards the fixed number of rows of both pages
  // that use them.
  return {
      "The software is free.  Its only price is the maker's name at the top of",
      "every page, so that anyone looking over your shoulder at the track knows",
      "where it came from.",
  };
}

}  // namespace

// The view refers to a constant array that exists for the whole run, so the caller may keep it.
std::span<const std::string_view> helpMenuLines() { return kMenuLines; }

// Gives the screens of page 1 to 6 as a view of constant data, valid for the whole run. Any other
// number gives an empty view, with which showHelpPage shows no screen and goes straight back to
// the help menu.
std::span<const HelpScreen> helpPage(int page) {
  // The limit is taken from the table, so it follows when a page is added. The cast keeps the
  // comparison between signed numbers, and the test for less than 1 has to come before the index
  // page - 1 is formed.
  if (page < 1 || page > static_cast<int>(std::size(kPages))) return {};
  return kPages[page - 1];
}

// Gives 18 lines: seven, a blank, six, a blank and the shared paragraph of three. Printed from row
// 4 they end on row 21, which leaves row 22 free above the prompt on row 23.
std::vector<std::string> aboutLines() {
  std::vector<std::string> lines = {
      "This software is kept simple and small on purpose.  It was written to run",
      "on an old laptop at the side of a kart track, a machine with a two-colour",
      "screen that is hard enough to read in the sunshine.  Bright white text on",
      "black is what such a screen shows best, so that is all this software",
      "uses: no colours, no windows and no mouse, only plain text and single",
      "keys.  It starts at once, needs no installation and leaves nothing behind",
      "but the files you save.",
      "",
      "Why write yet another lap timer?  Because the commercial lap timers cost",
      "far more than a club racer can spend, and most of them need a transponder",
      "on every kart.  This one needs only a laptop and an operator with sharp",
      "eyes.  The hard part was the screen: arranging the columns so that every",
      "timer, every lap and every running clock fits on one screen took about a",
      "year of evenings and race weekends.",
      "",
  };
  // The temporary list lives until the loop ends, so its strings can be moved out instead of
  // copied.
  for (std::string& line : nameParagraph()) lines.push_back(std::move(line));
  // Goes on the end of the paragraph's last line and not on a row of its own, so it must come
  // after the loop. With the present name the line has 19 + 4 + 18 + 20 + 1 = 62 characters; the
  // test allows 75, so a much longer name would not fit.
  lines.back() += "    Happy timing from " + str(maker::kName) + "!";
  return lines;
}

// Returns 18 lines for rows 4 to 21. The page is drawn on a cleared screen, so the lines need no
// padding and the blank ones can be empty strings. The test compares the complete list, so any
// change of wording or order has to be made there too.
std::vector<std::string> contactLines() {
  return {
      "Email address:",
      "",
      "home:  " + str(maker::kEmailHome),
      "",
      "World Wide Web:",
      "",
      "work:  " + str(maker::kWebWork),
      "home:  " + str(maker::kWebHome) + "  (the download site of this software)",
      "trailer:  " + str(maker::kWebTrailer),
      "",
      "Snailmail:",
      "",
      str(maker::kName),
      str(maker::kStreet),
      str(maker::kTown),
      str(maker::kCountry),
      "",
      "Drop me a line and let me know what you think about this software.",
  };
}

// Builds the 20 lines for rows 4 to 23, one more than which would run into the prompt on row 24.
// The page is drawn over the main menu without a clear, so the lower rows are filled with blanks
// at the end, once all the lines are in place.
std::vector<std::string> registeringLines() {
  // "Snailmail:" and its blanks take 15 columns; the later address parts line up under the first.
  const std::string indent(15, ' ');
  // Nine lines, for rows 4 to 12. The shared paragraph follows on rows 13 to 15, and the addresses
  // start on row 17, a position the test checks; a line added here moves them all.
  std::vector<std::string> lines = {
      "This software is free.  You may use it, copy it and give it away as you",
      "like, and nothing is locked until you register.  Registering is simply a",
      "note to the maker, and it helps both of us:",
      "",
      "  - you are added to the list of users of this software,",
      "  - you are told when an update or a new program is ready,",
      "  - and you can send in your ideas for making the software better.",
      "",
      "A few lines with your name and the track where you race are enough.",
  };
  for (std::string& line : nameParagraph()) lines.push_back(std::move(line));
  lines.push_back("");
  // Both addresses share one row to save space. At present that gives 18 + 16 + 14 + 18 = 66
  // characters, and the test wants each row to stay under 80, which leaves room for 13 more.
  lines.push_back("Email addresses:  " + str(maker::kEmailHome) + " (preferred)  " +
                  str(maker::kEmailWork));
  lines.push_back("");
  lines.push_back("Snailmail:     " + str(maker::kName));
  lines.push_back(indent + str(maker::kStreet));
  // Town and country share a row here, though the contact page gives each its own; a separate row
  // would make 21 lines and push the last one onto the prompt's row.
  lines.push_back(indent + str(maker::kTown) + ", " + str(maker::kCountry));
  lines.push_back("");
  lines.push_back("Drop me a line and let me know what you think about this software.");
  // From row 12 on the page covers the main menu it is drawn over.
  for (std::size_t i = 12 - 4; i < lines.size(); ++i) {
    // Index 8 is row 12, the row above the menu, and the padding goes on to the last line on row
    // 23, past the menu's end on row 22. Blank lines are filled as well: an empty string would
    // print nothing and leave the menu text beneath it visible.
    lines[i] = padded(std::move(lines[i]), kRegisteringRowWidth);
  }
  return lines;
}

}  // namespace korvelin::help
