// The state that the pages of a listing share: the page count (with the
// channels, which make its deferred effects) and the listing kind and title.
#pragma once

#include <string>

#include "io/deferred.h"
#include "io/page_count.h"
#include "zones/grid_units.h"

namespace korvan {

// Listing kind (1 preliminary, 2 final, else neither), project number, and
// the unit of the run's northings and eastings: those its listing shows and
// those the *81* records of an inverse run hold (the dialogue's runs are in
// metres). Written before a batch run converts its records (through
// report_block); read, through `report`, by the page headers hdgp and hdpc,
// the explanation page and the zone drivers.
struct ReportBlock {
  int iprint = 0;
  std::string title = std::string(8, ' ');
  GridUnit unit = GridUnit::metre;
};
inline SharedBlock<ReportBlock, not_while_keeping_effects> report_block;
inline constexpr const ReportBlock& report = report_block.read();

}  // namespace korvan
