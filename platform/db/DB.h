#pragma once
// Shared types of the dataset layer: field types, dataset states, data events, update kinds,
// locate options, bookmarks and the database error that carries the server's code.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "rtl/Exception.h"

class TDataSet;
class TField;

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftFMTBcd, ftOraBlob, ftOraClob, ftWideMemo
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

// What a dataset tells its data sources (and they their links).
enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A small set of enumeration values, written as the original's set literals:
// Locate("NOME", "ana", {loCaseInsensitive, loPartialKey}).
template <typename E>
class TSmallSet {
 public:
  TSmallSet() = default;
  TSmallSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  void Include(E e) { bits_ |= Bit(e); }
  void Exclude(E e) { bits_ &= ~Bit(e); }
  bool Empty() const { return bits_ == 0; }
  friend bool operator==(TSmallSet a, TSmallSet b) { return a.bits_ == b.bits_; }

 private:
  static uint32_t Bit(E e) { return 1u << static_cast<unsigned>(e); }
  uint32_t bits_ = 0;
};

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption>;
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSmallSet<TFilterOption>;
// Which records of a cached-updates dataset are in view (cached deletes only with rtDeleted).
enum TUpdateRecordType { rtModified, rtInserted, rtDeleted, rtUnmodified };
using TUpdateRecordTypes = TSmallSet<TUpdateRecordType>;

// A bookmark names one record of one dataset; an empty one names none.
struct TBookmark {
  int64_t record = -1;
  bool Empty() const { return record < 0; }
  friend bool operator==(const TBookmark& a, const TBookmark& b) { return a.record == b.record; }
};

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TUpdateRecordEvent =
    std::function<void(TDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;
using TUpdateErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E,
                                             TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;

// A database error as the server reported it: the message is the server's full text
// ("ORA-00001: unique constraint (NORVA.PK_X) violated"), NativeError its number (1).
class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(int nativeError, const std::string& message)
      : EDatabaseError(message), nativeError_(nativeError) {}
  std::string ClassName() const override { return "EDBEngineError"; }
  int NativeError() const { return nativeError_; }
  int ErrorCode() const { return nativeError_; }

 private:
  int nativeError_;
};

// Raises EDatabaseError with the text; with a component, the text is prefixed by its name
// ("Query1: Field 'X' not found") as the original does.
class TComponent;
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
