#pragma once
// Page geometry of reports. Every length is in units of 1/96 inch (a screen pixel at 96 dpi).
#include <cstdint>
#include <string>

namespace report {

constexpr double kUnitsPerInch = 96.0;
constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;

constexpr double MmToUnits(double mm) { return mm * kUnitsPerInch / 25.4; }

enum class Orientation { Portrait, Landscape };
enum class Alignment { Left, Right, Center };

struct Font {
  std::string family = "Arial";
  double size = 10;        // points
  bool bold = false;
  bool italic = false;
  uint32_t color = 0x000000;  // 0xRRGGBB
};

// A4 with margins; Width/Height follow the orientation.
struct PageSetup {
  Orientation orientation = Orientation::Portrait;
  double leftMargin = MmToUnits(10);
  double rightMargin = MmToUnits(10);
  double topMargin = MmToUnits(10);
  double bottomMargin = MmToUnits(10);
  // A paper of its own size (continuous forms), in units; 0 keeps A4.
  double paperWidth = 0, paperHeight = 0;

  double Width() const {
    return paperWidth > 0 ? paperWidth : orientation == Orientation::Portrait ? MmToUnits(210) : MmToUnits(297);
  }
  double Height() const {
    return paperHeight > 0 ? paperHeight : orientation == Orientation::Portrait ? MmToUnits(297) : MmToUnits(210);
  }
  double PrintableWidth() const { return Width() - leftMargin - rightMargin; }
  double PrintableHeight() const { return Height() - topMargin - bottomMargin; }
};

}  // namespace report
