// The closing balance of a refrigerant's audit trail, produced through its
// selection form into a file: for model tests that hold the stored levels.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "data_screens/report/report_engine.h"
#include "data_screens/report/report_text.h"
#include "platform/headless_console.h"
#include "reports/stock_reports.h"
#include "screen/input.h"

namespace kelvo::test {

// The balance column of the trail's last line in cents; nothing when the
// report was not written (no inventory of the type, for one).
inline std::optional<long long> AuditClosingBalance(HeadlessConsole& console, const std::string& type) {
  constexpr const char* kFile = "AUDITPRB.TXT";
  console.Type(type).Key(key::kTab).Key(key::kTab).Key(key::kTab);
  for (int i = 0; i < 7; ++i) console.Key(key::kDel);
  console.Type(kFile).Key(key::kF10).Key(key::kEsc);
  SetReportPollInterval(1 << 30);
  try {
    RunReport(AuditTrailReport());
  } catch (const HeadlessScriptEnded&) {
  }
  SetReportPollInterval(500);
  std::ifstream in(kFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  std::remove(kFile);
  const std::string t = text.str();
  std::size_t end = t.rfind("\r\n\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::size_t start = t.rfind("\r\n", end - 1);
  std::string last = t.substr(start == std::string::npos ? 0 : start + 2, end - (start + 2));
  if (last.size() < 109) return std::nullopt;
  return std::llround(ColumnNumber(last.substr(97, 12)) * 100);
}

}  // namespace kelvo::test
