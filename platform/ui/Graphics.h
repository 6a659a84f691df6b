/*
 * Defines the colour, font style and cursor values that controls share, and small objects that
 * hold drawing state without drawing anything. TFont and TPicture report changes through OnChange
 * so that their holder can react; TBrush keeps its colour silently. TCanvas owns one font and one
 * brush and hands out pointers for a handler to modify. TPicture holds either raw image bytes or a
 * glyph name, and each way of filling it replaces the other.
 */
#pragma once
// Colours, fonts, cursors, canvases and pictures as the controls use them.
#include <cstdint>
#include <string>

#include "rtl/Component.h"

using TColor = std::int32_t;  // 0x00BBGGRR, or a negative system colour

// Red sits in the lowest byte and blue in the third, the reverse of the usual web order: clRed is
// 0x0000FF and clBlue is 0xFF0000.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
// Blue F0, green CA, red A6.
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
// System colours: the theme decides their look.
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000);
// The top byte FF makes these values negative as a signed 32-bit TColor, so they cannot clash with
// a plain 0x00BBGGRR colour. The cast is needed because the literal does not fit a signed int.
inline constexpr TColor clBackground = static_cast<TColor>(0xFF000001);
inline constexpr TColor clActiveCaption = static_cast<TColor>(0xFF000002);
inline constexpr TColor clInactiveCaption = static_cast<TColor>(0xFF000003);
inline constexpr TColor clMenu = static_cast<TColor>(0xFF000004);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowFrame = static_cast<TColor>(0xFF000006);
inline constexpr TColor clMenuText = static_cast<TColor>(0xFF000007);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clCaptionText = static_cast<TColor>(0xFF000009);
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
inline constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
inline constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);
// This and clDefault are positive but lie above 0x00FFFFFF, so neither equals a real BGR colour
// nor a negative system colour. Code that splits a colour into bytes has to test for them first.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// "clRed", "clWindow", "$0000FF" or a decimal number; EConvertError otherwise.
TColor StringToColor(const std::string& text);
// Matches the name without regard to case. On false, color is left untouched, so the caller must
// not read it unless it was set before.
bool IdentToColor(const std::string& ident, TColor& color);
// The colour's name when it has one, else "$00BBGGRR".
std::string ColorToString(TColor color);

// Each style is its own bit, so they combine with | and are tested with &: bold and underlined is
// 1 | 4 = 5.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;  // fsBold | fsItalic ...

// The setters go through Set, so OnChange runs only when a value really differs. Setting three
// different properties notifies three times; Assign makes the same change with one call.
class TFont : public TObject {
 public:
  std::string ClassName() const override { return "TFont"; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { Set(name_, v); }
  int Size() const { return size_; }
  void SetSize(int v) { Set(size_, v); }
  TColor Color() const { return color_; }
  void SetColor(TColor v) { Set(color_, v); }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v) { Set(style_, v); }
  bool Bold() const { return (style_ & fsBold) != 0; }

  void Assign(const TFont& other);
  // Compares the four visible properties and leaves OnChange out, so two fonts with different
  // handlers can be equal.
  bool operator==(const TFont& o) const {
    return name_ == o.name_ && size_ == o.size_ && color_ == o.color_ && style_ == o.style_;
  }

  TNotifyEvent OnChange;

 private:
  template <class T>
  void Set(T& field, const T& v) {
    // Stops a repeated value from notifying, which also ends the recursion when a handler sets the
    // same value again.
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
  }
  std::string name_ = "MS Sans Serif";
  int size_ = 8;
  // A system colour by default, so unchanged text follows the theme.
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
};

class TBrush : public TObject {
 public:
  std::string ClassName() const override { return "TBrush"; }
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }

 private:
  TColor color_ = clWhite;
};

// What a custom-draw handler paints with: the font and brush of one cell or item.
class TCanvas : public TObject {
 public:
  std::string ClassName() const override { return "TCanvas"; }
  // The canvas keeps ownership of the font and brush: the pointers are valid only as long as the
  // canvas lives and must not be deleted.
  TFont* Font() { return &font_; }
  TBrush* Brush() { return &brush_; }

 private:
  TFont font_;
  TBrush brush_;
};

// Image data as loaded (PNG, JPEG or BMP bytes), or one of the program's stock glyphs by name
// ("search", "select-all" ...); drawing is the view's concern.
class TPicture : public TObject {
 public:
  // At most one of data_ and resourceName_ is filled through the loading methods, and both are
  // empty after Clear. Unlike TFont, a picture notifies on every such call, even when the content
  // stays the same.
  std::string ClassName() const override { return "TPicture"; }
  void LoadFromFile(const std::string& fileName);  // EFOpenError when unreadable
  void SaveToFile(const std::string& fileName) const;
  // Takes the bytes by value and moves them in, so a caller passing a temporary avoids a copy. The
  // glyph name is cleared before Changed, so a handler sees one consistent source.
  void SetData(std::string bytes) { data_ = std::move(bytes); resourceName_.clear(); Changed(); }
  const std::string& Data() const { return data_; }
  // The stock glyph of that name; the view finds its picture.
  void LoadFromResourceName(const std::string& name) { data_.clear(); resourceName_ = name; Changed(); }
  const std::string& ResourceName() const { return resourceName_; }
  bool Empty() const { return data_.empty() && resourceName_.empty(); }
  void Clear() { data_.clear(); resourceName_.clear(); Changed(); }
  // Copies both sources but not OnChange, so the target keeps its own listener.
  void Assign(const TPicture& other) { data_ = other.data_; resourceName_ = other.resourceName_; Changed(); }

  TNotifyEvent OnChange;

 private:
  void Changed() { if (OnChange) OnChange(this); }
  std::string data_;
  std::string resourceName_;
};

using TCursor = int;
// The default is zero and the named shapes are negative. The numbers have gaps, so do not loop
// over them as a range.
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHandPoint = -21;
