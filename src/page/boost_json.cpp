// Boost.JSON's compiled part, header-only: built once, here, for the whole program.
#include <boost/json/src.hpp>
