// The standings page: one self-contained HTML file (its styles, its script and its charts
// inside it) that the live server serves and the results sheet is written from.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::page {

/// The page with its slots, @KORVELIN_...@, where the page's texts go (PageParts).
std::string_view pageTemplate();

/// The page's texts, each as HTML: the live page's before its first message, or a results
/// sheet's, which reads without its script.
struct PageParts {
  std::string pageTitle = "KORVELIN standings";  ///< The browser's title for the page.
  std::string bodyClass;      ///< "results" for a results sheet, and "classes" with classes.
  std::string sessionKind;    ///< The document's session kind, which sets the phone layout.
  std::string title;          ///< The event, class or heat.
  std::string state = "waiting";  ///< The document's state word.
  std::string stateText = "Waiting for the start";
  std::string elapsed;        ///< The run's time, as a clock shows it.
  std::string session;        ///< "Practice", "20-minute race", "15-lap race".
  std::string flag = "none";  ///< The document's flag word.
  std::string flagText;
  std::string togo;           ///< What is left of the session.
  std::string meta;           ///< The date, start, units, track and journal.
  std::string rows;           ///< The standings table's rows.
  std::string classified;     ///< How the session is classified.
  /// With more than one class on track, the rows of the classes' table (each class, its cars
  /// and its winner); empty otherwise.
  std::string classes;
  std::string classesHidden = " hidden";  ///< " hidden" while classes is empty.
  /// A team race's teams and race control's penalties: the rows of their table, empty when
  /// the run has neither.
  std::string raceControl;
  std::string raceControlHidden = " hidden";  ///< " hidden" while raceControl is empty.
  /// A team race's breaches of its rules, for race control: the rows of their table, empty
  /// when the run has none.
  std::string breaches;
  std::string breachesHidden = " hidden";  ///< " hidden" while breaches is empty.
  std::string gridHead;       ///< The lap table's head row and its rows.
  std::string gridBody;
  std::string stints;         ///< The stint tables, one per car.
  /// "hidden" while no car has stopped, which leaves the stint tables out of sight.
  std::string stintsHidden = "hidden";
  std::string pits = "false";  ///< "true" once a car has stopped: the pit columns show.
  std::string data = "null";  ///< The standings document, or null for the live page.
};

/// The page with parts in its slots; a slot's text is never read as a slot again.
std::string writePage(const PageParts& parts);

/// The live page: it follows /events and shows every message.
std::string livePage();

}  // namespace korvelin::page
