#pragma once
// What a person can do with grids and pick lists, as the scripted user (and a view) reaches it
// without knowing the concrete control.
#include <algorithm>
#include <string>
#include <vector>

namespace ui {

class GridAccess {
 public:
  virtual ~GridAccess() = default;
  // Visible rows and columns, in display order.
  virtual int UserRowCount() = 0;
  // The rows, counted no further than `limit` (what a window of that many rows needs to know).
  virtual int UserRowsUpTo(int limit) { return std::min(limit, UserRowCount()); }
  virtual int UserColumnCount() = 0;
  virtual std::string UserColumnCaption(int column) = 0;
  virtual std::string UserColumnName(int column) = 0;
  virtual std::string UserDisplayText(int row, int column) = 0;
  // The first visible check-box column, or -1.
  virtual int UserCheckColumn() = 0;
  virtual bool UserIsCheckColumn(int column) = 0;
  // A click on a cell's check box: toggles it and posts as the grid does.
  virtual void UserTick(int row, int column) = 0;
  // Types a cell's text and leaves the cell.
  virtual void UserEditCell(int row, int column, const std::string& text) = 0;
  virtual void UserTitleClick(int column) = 0;
  virtual void UserFocusRow(int row) = 0;
};

// A control that shows a grid of its own (TcxGrid shows the view of its level).
class GridHolder {
 public:
  virtual ~GridHolder() = default;
  virtual GridAccess* UserGrid() = 0;  // nullptr when it shows none
};

class ChoiceAccess {
 public:
  virtual ~ChoiceAccess() = default;
  virtual std::vector<std::string> UserChoices() = 0;
  virtual void UserChoose(int index) = 0;
};

// Something a person clicks that is no control of its own, such as a grid column's title.
class ClickAccess {
 public:
  virtual ~ClickAccess() = default;
  virtual void UserClick() = 0;
};

}  // namespace ui
