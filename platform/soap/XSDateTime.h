#pragma once
// The value object of the XML Schema type dateTime, owned by the message object that holds it.
#include <string>

#include "Remotable.h"
#include "rtl/SysUtils.h"

namespace soap {

// How a binding writes its date-times: as they are held (milliseconds only when there are some, the
// offset only when one is set), or always with three digits of milliseconds and, without an
// offset, "Z" (the instant taken as UTC).
enum class TXSDateTimeForm { AsHeld, MillisecondsUTC };

// An xs:dateTime: date, time with milliseconds and an optional time-zone offset.
class TXSDateTime final : public TRemotable {
public:
  TXSDateTime() = default;
  const TTypeInfo& ClassInfo() const override;

  // The schema text ("2026-12-17T10:20:30", optionally ".123" and "Z" or "-03:00"); XSToNative
  // raises EConvertError on anything else, leaving the object unchanged.
  void XSToNative(const std::string& text);
  std::string NativeToXS(TXSDateTimeForm form = TXSDateTimeForm::AsHeld) const;

  // The date and time as written, ignoring the offset; setting it keeps no offset.
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  bool HasTimeZone() const { return hasZone_; }
  int TimeZoneMinutes() const { return zoneMinutes_; }
  void SetTimeZoneMinutes(int minutes);

  bool operator==(const TXSDateTime& other) const;

private:
  int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
  bool hasZone_ = false;
  int zoneMinutes_ = 0;
};

}  // namespace soap
