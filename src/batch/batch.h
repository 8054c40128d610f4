// Batch runs: whole files of field records converted in two passes.
#pragma once

namespace korvan {

// Every *80* record of a file to plane coordinates, written as a listing.
void batgp();

// Every *81* record of a file to a geodetic position: a file of field records
// in which each *81* record is replaced by its converted *80* record, and an
// optional listing.
void batpc();

}  // namespace korvan
