#pragma once
// String lists.
//
// Properties of the original classes are accessor methods under the
// property's name: the getter has the property's name, the setter is "Set"
// followed by it (Text() / SetText(s), Sorted() / SetSorted(b),
// Strings(i) / SetStrings(i, s), Objects(i) / SetObjects(i, o)). Values keeps
// the original's setter name: Values(name) / SetValue(name, value). Events are
// public members named as the original (OnChange), called when set.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "Component.h"
#include "System.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The list interface. Heirs keep the lines; the name=value, text and
// delimited-text views work on top of the primitives.
class TStrings : public TObject {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    std::string ClassName() const override { return "TStrings"; }

    // Primitives.
    virtual int Count() const = 0;
    virtual const std::string& Strings(int index) const = 0;  // EStringListError out of range
    virtual void SetStrings(int index, const std::string& s);
    virtual TObject* Objects(int index) const;
    virtual void SetObjects(int index, TObject* object);
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void InsertObject(int index, const std::string& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    const std::string& operator[](int index) const { return Strings(index); }

    virtual int Add(const std::string& s);  // returns the new line's index
    virtual int AddObject(const std::string& s, TObject* object);
    void Append(const std::string& s) { Add(s); }
    void AddStrings(const TStrings& strings);
    virtual void Assign(const TStrings& source);  // lines, objects and the separators
    void Move(int curIndex, int newIndex);
    bool Equals(const TStrings& other) const;  // same lines in the same order

    virtual int IndexOf(const std::string& s) const;
    virtual int IndexOfName(const std::string& name) const;  // lines without a separator never match
    int IndexOfObject(const TObject* object) const;

    // name=value lines: the first line of a name wins.
    std::string Names(int index) const;  // "" when the line has no separator
    std::string Values(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);  // "" deletes the line
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const std::string& value);
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

    // Text: each line followed by CR LF; set splits on CR LF, LF or CR.
    std::string Text() const;
    virtual void SetText(const std::string& text);

    // Delimited text: items between Delimiter, QuoteChar quoting items with
    // blanks, quotes or delimiters; without StrictDelimiter blanks also split.
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    std::string CommaText() const;  // Delimiter ',', QuoteChar '"', blanks split
    void SetCommaText(const std::string& text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool b) { strictDelimiter_ = b; }

    // Files. Without an encoding: a UTF-8 byte-order mark selects UTF-8,
    // otherwise Windows-1252; saving without an encoding writes Windows-1252.
    // EFOpenError / EFCreateError when the file cannot be read or written.
    void LoadFromFile(const std::string& fileName);
    void LoadFromFile(const std::string& fileName, const TEncoding& encoding);
    void SaveToFile(const std::string& fileName) const;
    void SaveToFile(const std::string& fileName, const TEncoding& encoding) const;
    bool WriteBOM() const { return writeBOM_; }  // UTF-8 files start with a BOM (default)
    void SetWriteBOM(bool b) { writeBOM_ = b; }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    // Called when the update count enters (true) or leaves (false) zero.
    virtual void SetUpdateState(bool /*updating*/) {}
    // Ordering and equality of lines and names: ignores case unless an heir says otherwise.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;
    std::string Delimited(char delimiter, char quote, bool strict) const;
    void SetDelimited(const std::string& text, char delimiter, char quote, bool strict);

private:
    char nameValueSeparator_ = '=';
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    bool writeBOM_ = true;
    int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;
    std::string ClassName() const override { return "TStringList"; }

    int Count() const override { return static_cast<int>(items_.size()); }
    // Room for lines before the list grows again; below Count it changes nothing.
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);
    const std::string& Strings(int index) const override;
    void SetStrings(int index, const std::string& s) override;
    TObject* Objects(int index) const override;
    void SetObjects(int index, TObject* object) override;
    int Add(const std::string& s) override;
    int Add(std::string&& s);  // as Add, the line moved in
    int AddObject(const std::string& s, TObject* object) override;
    void Insert(int index, const std::string& s) override;  // EStringListError when Sorted
    void InsertObject(int index, const std::string& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    // The lines moved out, in order; the list is left empty as Clear leaves it.
    std::vector<std::string> TakeStrings();
    void Exchange(int index1, int index2) override;
    int IndexOf(const std::string& s) const override;
    int IndexOfName(const std::string& name) const override;

    // Binary search of a sorted list: true when found; index is the match
    // or the place where s would go.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList& list, int index1, int index2)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }  // in a sorted list
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool b);
    bool OwnsObjects() const { return ownsObjects_; }  // deletes its objects when lines go
    void SetOwnsObjects(bool b) { ownsObjects_ = b; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(std::string_view a, std::string_view b) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const std::string& s, TObject* object);
    void QuickSort(int lo, int hi, const std::function<int(TStringList&, int, int)>& compare);

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
};
