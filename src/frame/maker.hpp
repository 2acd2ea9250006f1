// The maker's details that the header line, the report and the information pages show, kept
// together so that a distributor changes them in one place.
#pragma once

#include <string_view>

namespace korvelin::maker {

inline constexpr std::string_view kProgramTitle = "KORVELIN";
inline constexpr std::string_view kVersion = "v1.0";
/// The maker's notice on the header line and in the report's second title line.
inline constexpr std::string_view kNotice = "(c) Example Timing Works";
inline constexpr std::string_view kName = "Example Timing Works";
inline constexpr std::string_view kEmailHome = "laps@example.org";
inline constexpr std::string_view kEmailWork = "timing@example.org";
inline constexpr std::string_view kWebWork = "https://www.example.org/timing/";
inline constexpr std::string_view kWebHome = "https://laps.example.org/";
inline constexpr std::string_view kWebTrailer = "https://trailer.example.org/";
inline constexpr std::string_view kStreet = "1 Example Lane";
inline constexpr std::string_view kTown = "Exampletown, EX 00000";
inline constexpr std::string_view kCountry = "Exampleland";

}  // namespace korvelin::maker
