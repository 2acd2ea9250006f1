// Inside the page library: the standings document as Boost.JSON holds it, for the document's
// text and for the changes from one document to the next.
#pragma once

#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "page/standings_json.hpp"

namespace korvelin::page {

/// The document that standingsJson writes, as an object in the order of its fields.
boost::json::object standingsDocument(const standings::Standings& standings,
                                      const DocumentInfo& info);

/// value on one line, every number through numberText, with '<', '>' and '&' escaped.
std::string documentText(const boost::json::value& value);

}  // namespace korvelin::page
