// The sample shop's leak-repair records, written after its years of jobs:
// the refrigerant properties, appliances of some customers (some covered
// by a rule, some not), their service events made from the customers' own
// jobs with the leak rates computed as a save computes them (some above
// the threshold), a full-charge revision each, and the technicians'
// certificates.
#pragma once

#include <cstdint>

namespace kelvo::sample {

// The data files are open. False after a failure, whose code goes to
// `code` (the error cell keeps it).
bool WriteAppliances(std::uint64_t seed, int& code);

}  // namespace kelvo::sample
