#pragma once
// A band: a horizontal strip of items printed as a whole (page header, column header, detail ...).
#include <functional>
#include <memory>
#include <vector>

#include "DataPipe.h"
#include "Items.h"

namespace report {

// A sub-detail band prints after each record's detail band (or once per record of the report's
// data when there is no detail band, once when the report has no data), once per record of its
// own pipe, or once when it has none.
enum class BandKind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter, SubDetail, GroupHeader, GroupFooter };

class Band {
 public:
  Band(BandKind kind, double height) : height(height), kind_(kind) {}
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  BandKind Kind() const { return kind_; }
  double height;
  double width = 0;  // 0: the page's printable width
  bool enabled = true;
  // TppReport: the band starts on a new page; read after its BeforePrint, which may set it.
  bool newPage = false;
  DataPipe* pipe = nullptr;  // a sub-detail band's own records; not owned
  // Runs before each printing of the band; clearing PrintBand skips this printing.
  std::function<void(Band& Sender, bool& PrintBand)> BeforePrint;
  // Runs after each printing of the band.
  std::function<void(Band& Sender)> AfterPrint;

  template <class T>
  T& Add() {
    items_.push_back(std::make_unique<T>());
    return static_cast<T&>(*items_.back());
  }
  void Remove(const Item* item);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  Item& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  Item* Find(const std::string& name) const;
  // Drawing order: later items print over earlier ones.
  void BringToFront(const Item* item);
  void SendToBack(const Item* item);
  // Right edge of the rightmost item, 0 when the band is empty.
  double RightmostEdge() const;

  void Emit(const PrintContext& ctx, double x0, double y0, PageContent& page) const;

 private:
  BandKind kind_;
  std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace report
