#include "domain/compliance/leak_rules.h"

namespace kelvo::compliance {

CoveringRule RuleCovering(const ApplianceFacts&, int) { return CoveringRule::kNone; }

std::string RuleName(CoveringRule) { return ""; }

std::int64_t ThresholdHundredths(char) { return 1000; }

std::string CategoryName(char) { return ""; }

LeakFigures FiguresForEvent(const ApplianceFacts&, const std::vector<ServiceEventFacts>&, const ServiceEventFacts&,
                            std::optional<int>) {
  return {};
}

std::string RateText(std::int64_t) { return ""; }

std::string ExceedanceMessage(const LeakFigures&, char) { return ""; }

std::string CheckSiteMethod(char, const std::vector<char>&) { return ""; }

}  // namespace kelvo::compliance
