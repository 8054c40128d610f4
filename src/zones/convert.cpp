#include "zones/convert.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "projections/angles.h"
#include "projections/constants.h"
#include "projections/geodesy.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"
#include "zones/zone_setups.h"
#include "zones/zone_table.h"

namespace korvan {

namespace {

// The scale factor on the central meridian (or the central line), k0 = 1 - 1/D
// from the scale denominator D, or 1 for a zone the table marks true to scale.
double central_scale(double denominator, bool true_scale) {
  return true_scale ? 1.0 : 1.0 - 1.0 / denominator;
}

// The set-up of slot s from its row of the table, made in place: none for a
// placeholder (code 0, which no request selects, whatever its type) or a zone
// of type N, whose constants are not yet available.
void make_setup(ZoneSetup& setup, const ConstBlock& ellipsoid, const TabBlock& table,
                const CharBlock& letters, std::size_t s) {
  const std::array<double, 6>& spcc = table.spcc[s];
  const bool true_scale = table.true_scale[s];
  switch (table.izc[s] == 0 ? 'N' : letters.ap[s]) {
    case 'L':
      setup.emplace<LambertZone>(ellipsoid, spcc);
      return;
    case 'T':
      setup.emplace<TransverseMercatorZone>(ellipsoid, spcc, true_scale);
      return;
    case 'O':
      setup.emplace<ObliqueMercatorZone>(ellipsoid, spcc, true_scale);
      return;
    default:
      setup.emplace<std::monostate>();
  }
}

}  // namespace

// lconst derives the eccentricity squared from rflat, as setconst does; the
// set-up keeps its own value and the evaluators use it, so that making a
// set-up writes no shared block.
LambertZone::LambertZone(const ConstBlock& ellipsoid, const std::array<double, 6>& spcc)
    : a(ellipsoid.semaj), lam0(radians(spcc[0])), e0(spcc[1]), nb(spcc[2]) {
  lconst(a, ellipsoid.rflat, radians(spcc[3]), radians(spcc[4]), radians(spcc[5]), e2, e, sinphi0,
         rb, kk);
}

GridPoint LambertZone::forward(double phi, double lam) const {
  GridPoint g;
  lamd1(phi, lam, g.north, g.east, g.gamma, g.k, a, e2, e, lam0, e0, nb, sinphi0, rb, kk);
  return g;
}

GeoPoint LambertZone::inverse(double north, double east) const {
  GeoPoint p;
  lamr1(north, east, p.phi, p.lam, lam0, e0, nb, sinphi0, rb, kk, a, e2, p.gamma, p.k);
  return p;
}

// tconst derives its e2 from rflat like lconst; tconpc and tmgeod take the
// block's eccsq.
TransverseMercatorZone::TransverseMercatorZone(const ConstBlock& ellipsoid,
                                               const std::array<double, 6>& spcc, bool true_scale)
    : a(ellipsoid.semaj),
      eccsq(ellipsoid.eccsq),
      lam0(radians(spcc[0])),
      fe(spcc[1]),
      fn(spcc[4]),
      k0(central_scale(spcc[3], true_scale)) {
  const double phi0 = radians(spcc[2]);
  Forward& f = to_grid;
  tconst(a, ellipsoid.rflat, k0, phi0, f.e2, f.ep2, f.r, f.u2, f.u4, f.u6, f.so);
  Inverse& i = to_geodetic;
  tconpc(k0, phi0, i.ep2, i.r, i.so, i.v0, i.v2, i.v4, i.v6, a, eccsq);
}

GridPoint TransverseMercatorZone::forward(double phi, double lam) const {
  const Forward& f = to_grid;
  GridPoint g;
  tmgrid(phi, lam, g.north, g.east, g.gamma, g.k, a, f.e2, f.ep2, lam0, fe, fn, k0, f.so, f.r, f.u2,
         f.u4, f.u6);
  return g;
}

GeoPoint TransverseMercatorZone::inverse(double north, double east) const {
  const Inverse& i = to_geodetic;
  GeoPoint p;
  tmgeod(north, east, p.phi, p.lam, i.ep2, lam0, fe, k0, i.so, i.r, i.v0, i.v2, i.v4, i.v6, fn, a,
         eccsq, p.gamma, p.k);
  return p;
}

ObliqueMercatorZone::ObliqueMercatorZone(const ConstBlock& ellipsoid,
                                         const std::array<double, 6>& spcc, bool true_scale)
    : eccsq(ellipsoid.eccsq), alphac(spcc[3]), e0(spcc[1]), n0(spcc[2]) {
  const double kc = central_scale(spcc[5], true_scale);
  oconst(ellipsoid.semaj, b, c, akcb, singam0, cosgam0, alphac, sinalphac, cosalphac, akca, kc,
         lam0, f0, f2, f4, f6, radians(spcc[4]), radians(spcc[0]), eccsq);
}

GridPoint ObliqueMercatorZone::forward(double phi, double lam) const {
  GridPoint g;
  skewd(phi, lam, g.north, g.east, g.gamma, g.k, b, c, akcb, singam0, cosgam0, alphac, cosalphac,
        sinalphac, akca, eccsq, lam0, n0, e0);
  return g;
}

GeoPoint ObliqueMercatorZone::inverse(double north, double east) const {
  GeoPoint p;
  skewr(north, east, p.phi, p.lam, b, c, akcb, singam0, cosgam0, sinalphac, cosalphac, lam0, e0, n0,
        f0, f2, f4, f6, eccsq, p.gamma, p.k, alphac, akca);
  return p;
}

void set_up_conversions() {
  setconst();
  tblspc();
}

namespace {

Projection projection_of(const ZoneSetup& setup) {
  if (std::holds_alternative<LambertZone>(setup)) return Projection::lambert;
  if (std::holds_alternative<TransverseMercatorZone>(setup)) return Projection::transverse_mercator;
  if (std::holds_alternative<ObliqueMercatorZone>(setup)) return Projection::oblique_mercator;
  return Projection::none;
}

std::string trimmed(const std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const char* projection_name(Projection projection) {
  switch (projection) {
    case Projection::lambert:
      return "lambert";
    case Projection::transverse_mercator:
      return "transverse-mercator";
    case Projection::oblique_mercator:
      return "oblique-mercator";
    case Projection::none:
      break;
  }
  return "none";
}

ZoneInfo zone_info(int code) {
  const ZoneSlot found = lookup_zone(code);
  if (found.slot < 0) return ZoneInfo{};
  const auto s = static_cast<std::size_t>(found.slot);
  return ZoneInfo{found.status, trimmed(char_.zn[s]), projection_of(zone_setups()[found.slot])};
}

GridPoint zone_forward_degrees(int code, double lat, double lon) {
  return slot_forward_degrees(find_slot(code), lat, lon);
}

GridPoint slot_forward_degrees(int slot, double lat, double lon) {
  return zone_forward(slot, phi_of_degrees(lat), lam_of_degrees(lon));
}

GeoDegrees zone_inverse_degrees(int code, double north, double east) {
  return slot_inverse_degrees(find_slot(code), north, east);
}

GeoDegrees slot_inverse_degrees(int slot, double north, double east) {
  return geo_degrees(zone_inverse(slot, north, east));
}

std::vector<int> usable_codes() {
  std::vector<int> codes;
  for (int slot = 0; slot < kZoneSlots; ++slot) {
    if (usable_slot(slot)) codes.push_back(tab.izc[static_cast<std::size_t>(slot)]);
  }
  return codes;
}

void ZoneSetups::set_up(const ConstBlock& ellipsoid, const TabBlock& table,
                        const CharBlock& letters) {
  const auto indexed = [](int code) { return code >= 0 && code < kZoneCodes; };
  // The index is cleared where the table before put its codes, not whole: it
  // has ten thousand entries for 135 slots, and tblspc runs at every dialogue.
  for (int code : code_) {
    if (indexed(code)) slot_of_code_[static_cast<std::size_t>(code)] = 0;
  }
  code_ = table.izc;
  for (std::size_t s = 0; s < setup_.size(); ++s) {
    const int code = code_[s];
    if (indexed(code)) {
      slot_of_code_[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(s + 1);
    }
    make_setup(setup_[s], ellipsoid, table, letters, s);
  }
}

}  // namespace korvan
