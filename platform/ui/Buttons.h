/*
 * Adds a glyph to two kinds of button, one a bare graphic and one a full TButton. Each routes its
 * picture's change event into Changed, so a backend hears of a new image as it does of any other
 * property.
 */
#pragma once
// Buttons with glyphs: TSpeedButton (a graphic control, never focused) and TBitBtn.
#include <string>

#include "StdCtrls.h"

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The handler captures this and lives in a member of the same button, so it cannot outlast it.
    glyph_.OnChange = [this](TObject*) { Changed("Glyph"); };
  }
  std::string ClassName() const override { return "TSpeedButton"; }
  bool IsToolBarButton() const override { return true; }
  bool Down() const { return down_; }
  void SetDown(bool v) { down_ = v; Changed("Down"); }
  int GroupIndex() const { return groupIndex_; }
  // The group is just stored; SetDown acts on this button alone and does not consult it.
  void SetGroupIndex(int v) { groupIndex_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; Changed("Flat"); }
  TPicture* Glyph() { return &glyph_; }

 private:
  bool down_ = false, flat_ = false;
  int groupIndex_ = 0;
  TPicture glyph_;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {
    glyph_.OnChange = [this](TObject*) { Changed("Glyph"); };
  }
  std::string ClassName() const override { return "TBitBtn"; }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TPicture* Glyph() { return &glyph_; }

 private:
  TBitBtnKind kind_ = bkCustom;
  TPicture glyph_;
};

inline void TBitBtn::SetKind(TBitBtnKind v) {
  kind_ = v;
  // Indexed by TBitBtnKind, so both orders must stay in step: bkYes, at position 4, gives 6, and
  // bkAll, at 10, gives 8.
  static const int results[] = {0, 1, 2, 0, 6, 7, 0, 3, 4, 5, 8};
  SetModalResult(results[v]);
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
  Changed("Kind");
}
