#include <algorithm>

#include "Classes.h"
#include "SysUtils.h"
#include "Utf8.h"

TStringList::~TStringList() {
    if (ownsObjects_)
        for (Item& item : items_) delete item.object;
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (%d)", {index});
}

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::SetStrings(int index, const std::string& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::SetObjects(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].object = object;
    Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

void TStringList::SetCapacity(int capacity) {
    if (capacity > Count()) items_.reserve(static_cast<std::size_t>(capacity));
}

int TStringList::Add(std::string&& s) {
    if (sorted_) return AddObject(s, nullptr);
    const int index = Count();
    Changing();
    items_.push_back(Item{std::move(s), nullptr});
    Changed();
    return index;
}

int TStringList::AddObject(const std::string& s, TObject* object) {
    int index = Count();
    if (sorted_ && Find(s, index)) {
        switch (duplicates_) {
            case dupIgnore: return index;
            case dupError: throw EStringListError("String list does not allow duplicates");
            case dupAccept: break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (%d)", {index});
    InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    TObject* object = items_[static_cast<std::size_t>(index)].object;
    items_.erase(items_.begin() + index);
    if (ownsObjects_) delete object;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    old.swap(items_);
    if (ownsObjects_)
        for (Item& item : old) delete item.object;
    Changed();
}

std::vector<std::string> TStringList::TakeStrings() {
    std::vector<std::string> lines;
    if (Count() == 0) return lines;
    Changing();
    std::vector<Item> old;
    old.swap(items_);
    lines.reserve(old.size());
    for (Item& item : old) {
        lines.push_back(std::move(item.text));
        if (ownsObjects_) delete item.object;
    }
    Changed();
    return lines;
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

int TStringList::IndexOf(const std::string& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

int TStringList::IndexOfName(const std::string& name) const {
    // An ASCII name only matches a name of the same byte length, which
    // spares most comparisons in long parameter lists.
    const bool ascii = rtl::detail::IsAscii(name);
    const char sep = NameValueSeparator();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& line = items_[i].text;
        std::size_t p = line.find(sep);
        if (p == std::string::npos || (ascii && p != name.size())) continue;
        std::string_view prefix = std::string_view(line).substr(0, p);
        if (caseSensitive_ ? prefix == name : rtl::detail::SameFolded(prefix, name)) return static_cast<int>(i);
    }
    return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Keep searching left: the first of equal lines answers.
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    if (sorted_ || Count() < 2) return;
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(TStringList& list, int index1, int index2)>& compare) {
    if (sorted_ || Count() < 2) return;
    Changing();
    QuickSort(0, Count() - 1, compare);
    Changed();
}

void TStringList::QuickSort(int lo, int hi, const std::function<int(TStringList&, int, int)>& compare) {
    while (lo < hi) {
        int i = lo, j = hi, pivot = lo + (hi - lo) / 2;
        while (i <= j) {
            while (compare(*this, i, pivot) < 0) ++i;
            while (compare(*this, j, pivot) > 0) --j;
            if (i <= j) {
                if (i != j) {
                    std::swap(items_[static_cast<std::size_t>(i)], items_[static_cast<std::size_t>(j)]);
                    // The pivot travels with its line.
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                }
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            QuickSort(lo, j, compare);
            lo = i;
        } else {
            QuickSort(i, hi, compare);
            hi = j;
        }
    }
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool b) {
    if (b == caseSensitive_) return;
    caseSensitive_ = b;
    if (sorted_) {
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}
