// Where everything stands on the timing screen. Rows and columns count from 1 at the top left
// of the 80x25 screen, as the console counts them.
//
// The screen holds two groups of four cars, cars 1 to 4 above and cars 5 to 8 below, laid out
// alike:
//
//   row  1       the header line
//   row  2       the status line's (console/status_line.hpp): the race's state, the live
//                page's address and the notices; blank in a practice without them
//   row  3 / 13  the group's headings: " Lap " or "Lap " and the first 8 characters of each
//                car's identifier, starting in columns 1, 19, 37 and 54
//   rows 4 / 14  the first completed lap of each car; every completed lap goes one row lower
//   row 12 / 23  the last row of a full column: once a car's next row would be 13 (24 below),
//                its completed lap and its running lap stand here, and refreshing the running
//                lap scrolls the column, refilling rows 4-11 (14-22) from the lap log
//   row 24       "  ELAPSED TIME =" from column 1, the elapsed time itself at column 18
//   row 25       the function-key legend
//
// In a group, car 1 (5) has its column 6, car 2 (6) 23, car 3 (7) 41 and car 4 (8) 59. A
// car's lap time and its running lap start in its column; the lap number (or, in a scrolled
// column, the whole lap line) starts five columns to the left.
#pragma once

namespace korvelin::timing::layout {

/// The rows of one group of four cars.
struct Group {
  int headingRow;  ///< The headings with the car identifiers.
  int firstRow;    ///< The row of each car's first completed lap.
  int lastRow;     ///< The lowest lap row; a full column shows its running lap here.
  int scrollRow;   ///< The row just below lastRow: a car whose next row reaches it has a full
                   ///< column.
};

/// Cars 1 to 4.
inline constexpr Group kUpperGroup{3, 4, 12, 13};
/// Cars 5 to 8.
inline constexpr Group kLowerGroup{13, 14, 23, 24};

/// The group of car 1 to 8.
constexpr const Group& groupOf(int car) { return car <= 4 ? kUpperGroup : kLowerGroup; }

/// The completed laps that fill car's column: 9 above, 10 below. From this many laps on the
/// column is full and scrolls.
constexpr int fullColumnLaps(int car) { return groupOf(car).scrollRow - groupOf(car).firstRow; }

/// The row lap marking prints car's lap n on: one row lower for every lap, the last lap row
/// once the column is full.
constexpr int lapRow(int car, int n) {
  return n < fullColumnLaps(car) ? groupOf(car).firstRow + n - 1 : groupOf(car).lastRow;
}

/// The row of car's running lap after its completed laps: the row below the last lap, the
/// last lap row of a full column (which the scroll has cleared).
constexpr int runningLapRow(int car, int laps) {
  return laps < fullColumnLaps(car) ? groupOf(car).firstRow + laps : groupOf(car).lastRow;
}

/// The column of each car's lap times in its group, left to right.
inline constexpr int kCarColumns[4] = {6, 23, 41, 59};

/// The column of car 1 to 8's lap times and running lap.
constexpr int carColumn(int car) { return kCarColumns[(car - 1) % 4]; }

/// How far left of a car's column its lap number or lap line starts.
inline constexpr int kLapNumberOffset = 5;

/// The characters of an identifier that its heading shows; timing cuts the identifiers to
/// them.
inline constexpr int kHeadingNameLength = 8;

/// Where each heading of a group starts, left to right.
inline constexpr int kHeadingColumns[4] = {1, 19, 37, 54};

/// The row of the elapsed time and its label.
inline constexpr int kElapsedRow = 24;
/// The column of the elapsed time itself, after "  ELAPSED TIME =" and a blank.
inline constexpr int kElapsedColumn = 18;

}  // namespace korvelin::timing::layout
