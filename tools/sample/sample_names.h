// The word lists a sample shop is made of: refrigerant types with their
// chemical names, the vendors, and the pieces that customer, technician and
// address names are put together from. Names and places are invented; the
// refrigerant data are the public designations.
#pragma once

#include <span>
#include <string_view>

namespace kelvo::sample {

struct RefrigerantFacts {
  std::string_view type;
  std::string_view chemical;
  std::string_view refrigerant_class;
  std::string_view group;
  int popularity;      // relative share of the jobs
  int cylinder_cents;  // contents of one cylinder bought, in hundredths of a pound
};

enum class VendorRole { kSupplier, kReclaimer, kEquipment };

struct VendorFacts {
  std::string_view name;
  std::string_view address;
  std::string_view city;  // an entry of Towns()
  std::string_view contact;
  std::string_view product;
  std::string_view invoice_prefix;
  VendorRole role;
};

struct Town {
  std::string_view city;
  std::string_view state;
  std::string_view zip_prefix;  // five digits
  std::string_view area_code;
};

std::span<const RefrigerantFacts> Refrigerants();
std::span<const VendorFacts> Vendors();
std::span<const Town> Towns();
std::span<const std::string_view> Surnames();
std::span<const std::string_view> FirstNames();
std::span<const std::string_view> PlaceWords();
std::span<const std::string_view> BusinessKinds();
std::span<const std::string_view> Streets();
std::span<const std::string_view> StreetKinds();
std::span<const std::string_view> EquipmentMakes();
std::span<const std::string_view> EquipmentKinds();

}  // namespace kelvo::sample
