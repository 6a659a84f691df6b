/*
 * Turns a report into XML text and back, keeps that text in a file or a dataset row, and ties data
 * items to their pipelines. Writer walks the page, bands, groups and items, going down into
 * sub-reports; Reader walks the XML the same way, so a tag or attribute changed in one must change
 * in the other. Loading and saving, to either store, pass through SetText and Text. The text holds
 * pipeline names, not pointers, so after a load BindPipelines must run before items that name a
 * pipeline can print data.
 */
#include "ppTemplate.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "db/DataSet.h"
#include "rtl/Exception.h"
#include "db/Field.h"
#include "rtl/Variants.h"
#include "ppDBPipeline.h"
#include "ppReport.h"

using report::Band;
using report::BandKind;

// When no pipeline is named, the field comes from the print context's dataset and is empty if
// there is none or it stands at its end. EmitText is called in every case, with empty text when
// there is no value.
void TppDBText::Emit(const report::PrintContext& ctx, double x0, double y0, report::PageContent& page) const {
  // A bound pipeline gives its current record (past the end, its last one); a pipeline named
  // and not found, nothing.
  if (DataPipeline)
    EmitText(DataPipeline->Text(DataField), x0, y0, page);
  else if (!DataPipelineName.empty())
    EmitText(std::string(), x0, y0, page);
  else
    EmitText(ctx.data && !ctx.data->Eof() ? ctx.data->Text(DataField) : std::string(), x0, y0, page);
}

namespace {

constexpr const char* kRoot = "norva-report";

// Pairs a band kind with its name in the XML. Writer searches the table by kind and Reader by
// name, so a new kind needs just one entry for both directions.
struct KindName {
  BandKind kind;
  const char* name;
};
constexpr KindName kBandKinds[] = {{BandKind::PageHeader, "header"}, {BandKind::Title, "title"},
                                   {BandKind::ColumnHeader, "column-header"}, {BandKind::Detail, "detail"},
                                   {BandKind::Summary, "summary"}, {BandKind::PageFooter, "footer"}};

// Returns nullptr for a kind that has no entry in the table; Writer::BandSet then leaves that band
// out.
const char* BandName(BandKind kind) {
  for (const auto& k : kBandKinds)
    if (k.kind == kind) return k.name;
  return nullptr;
}

// Lengths are written in millimetres.
std::string Mm(double units) {
  char buf[32];
  // Three decimals, then the tail is trimmed: one inch gives "25.400" and ends as "25.4", while
  // 210 mm gives "210.000", "210." and then "210". The dot stops the loop, so zeros of the whole
  // part stay.
  std::snprintf(buf, sizeof buf, "%.3f", units * 25.4 / report::kUnitsPerInch);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A tiny negative length rounds to "-0.000" and is trimmed to "-0", which is written as plain
  // zero.
  return s == "-0" ? "0" : s;
}
// The fallback applies when the attribute is missing. One that is present but not a number reads
// as 0.
double Units(const pugi::xml_node& n, const char* attr, double fallback = 0) {
  pugi::xml_attribute a = n.attribute(attr);
  return a ? report::MmToUnits(a.as_double()) : fallback;
}

// pugixml copies the value, so the temporary string from Mm may die at the end of the statement.
void SetMm(pugi::xml_node& n, const char* attr, double units) { n.append_attribute(attr) = Mm(units).c_str(); }

std::string Hex(uint32_t color) {
  char buf[8];
  // The mask keeps 24 bits, so the result is always six digits and fits the buffer with its
  // terminator: 0xFF becomes "0000FF". Reader parses it back in base 16.
  std::snprintf(buf, sizeof buf, "%06X", color & 0xFFFFFF);
  return buf;
}

const char* AlignmentName(report::Alignment a) {
  switch (a) {
    case report::Alignment::Right: return "right";
    case report::Alignment::Center: return "center";
    default: return "left";
  }
}

// Builds the XML tree from a report without changing the report. Many attributes are written just
// when they differ from what Reader assumes for a missing one, so the defaults on both sides have
// to agree.
class Writer {
 public:
  void Report(const TppReport& r, pugi::xml_node root) {
    pugi::xml_node page = root.append_child("page");
    const report::PageSetup& p = r.PrinterSetup.Page;
    SetMm(page, "width", p.paperWidth);
    SetMm(page, "height", p.paperHeight);
    page.append_attribute("orientation") = p.orientation == report::Orientation::Landscape ? "landscape" : "portrait";
    SetMm(page, "left", p.leftMargin);
    SetMm(page, "top", p.topMargin);
    SetMm(page, "right", p.rightMargin);
    SetMm(page, "bottom", p.bottomMargin);
    // The report's own bands hang directly under the root, beside the page element;
    // Reader::BandSet passes over that element because it handles just "band" and "group".
    BandSet(r, root);
  }

 private:
  // Serves the report and each sub-report alike: the pipeline name becomes an attribute of the
  // given node, and bands and groups become its children.
  void BandSet(const TppBandSet& set, pugi::xml_node n) {
    if (!set.DataPipelineName.empty()) n.append_attribute("pipeline") = set.DataPipelineName.c_str();
    for (int i = 0; i < set.BandCount(); ++i) {
      const Band& b = set.Bands(i);
      const char* name = BandName(b.Kind());
      if (!name) continue;
      pugi::xml_node bn = n.append_child("band");
      bn.append_attribute("kind") = name;
      BandBody(b, bn);
    }
    // Groups are written in index order and Reader adds them in document order, so their sequence
    // survives a round trip.
    for (int g = 0; g < set.GroupCount(); ++g) {
      const TppGroup& group = set.Groups(g);
      pugi::xml_node gn = n.append_child("group");
      gn.append_attribute("break") = group.BreakName.c_str();
      if (group.NewPage) gn.append_attribute("new-page") = 1;
      BandBody(group.HeaderBand, gn.append_child("header"));
      BandBody(group.FooterBand, gn.append_child("footer"));
    }
  }

  void BandBody(const Band& b, pugi::xml_node bn) {
    SetMm(bn, "height", b.height);
    // Left out for an enabled band, since Reader takes a missing "visible" as true.
    if (!b.enabled) bn.append_attribute("visible") = 0;
    for (int i = 0; i < b.ItemCount(); ++i) Item(b.Items(i), bn);
  }

  // Picks the tag by the item's dynamic type. A new item class needs a branch here and one in
  // Reader::Item.
  void Item(const report::Item& item, pugi::xml_node parent) {
    pugi::xml_node n;
    if (auto* t = dynamic_cast<const TppDBText*>(&item)) {
      n = parent.append_child("dbtext");
      if (!t->DataPipelineName.empty()) n.append_attribute("pipeline") = t->DataPipelineName.c_str();
      n.append_attribute("field") = t->DataField.c_str();
    } else if (auto* d = dynamic_cast<const report::DataField*>(&item)) {
      // This item has no pipeline name, so it shares the "dbtext" tag without that attribute. It
      // comes back as a TppDBText with an empty name, which prints from the print context's
      // dataset.
      n = parent.append_child("dbtext");
      n.append_attribute("field") = d->field.c_str();
    } else if (auto* l = dynamic_cast<const report::Label*>(&item)) {
      n = parent.append_child("label");
      n.append_attribute("caption") = l->caption.c_str();
    } else if (auto* m = dynamic_cast<const report::Memo*>(&item)) {
      n = parent.append_child("memo");
      // One element for each line, so an empty line keeps its place and is read back as an empty
      // string.
      for (const std::string& line : m->lines) n.append_child("line").text() = line.c_str();
    } else if (auto* s = dynamic_cast<const report::SysData*>(&item)) {
      n = parent.append_child("sysvar");
      // Indexed by the enum's numeric value, so the order here must match the declaration of the
      // kinds; Reader compares against the same words.
      static const char* const kinds[] = {"date", "time", "date-time", "page"};
      n.append_attribute("kind") = kinds[static_cast<int>(s->kind)];
      if (!s->prefix.empty()) n.append_attribute("prefix") = s->prefix.c_str();
    } else if (auto* sh = dynamic_cast<const report::Shape*>(&item)) {
      n = parent.append_child("shape");
      static const char* const kinds[] = {"hline", "vline", "rectangle"};
      n.append_attribute("kind") = kinds[static_cast<int>(sh->kind)];
      n.append_attribute("pen") = sh->penWidth;
      n.append_attribute("color") = Hex(sh->color).c_str();
    } else if (auto* sub = dynamic_cast<const TppSubReport*>(&item)) {
      n = parent.append_child("subreport");
      // A sub-report has its position written here and then nests its own band set in the same
      // node. It returns early because the shared steps below would write the geometry a second
      // time.
      Geometry(item, n);
      BandSet(sub->Report, n);
      return;
    } else {
      // Saving stops at an item with no XML form instead of dropping it silently from the
      // template.
      throw Exception("O item \"" + item.name + "\" não pode ser gravado no modelo.");
    }
    Geometry(item, n);
    if (auto* t = dynamic_cast<const report::TextItem*>(&item)) Text(*t, n);
  }

  static void Geometry(const report::Item& item, pugi::xml_node n) {
    // The tag-specific attributes are already on the node, so the name is prepended to stand
    // first.
    if (!item.name.empty()) n.prepend_attribute("name") = item.name.c_str();
    SetMm(n, "left", item.left);
    SetMm(n, "top", item.top);
    SetMm(n, "width", item.width);
    SetMm(n, "height", item.height);
    if (!item.enabled) n.append_attribute("visible") = 0;
  }

  static void Text(const report::TextItem& t, pugi::xml_node n) {
    n.append_attribute("font") = t.font.family.c_str();
    n.append_attribute("size") = t.font.size;
    if (t.font.bold) n.append_attribute("bold") = 1;
    if (t.font.italic) n.append_attribute("italic") = 1;
    // Colour 0 is left out, and Reader takes a missing colour as "0".
    if (t.font.color) n.append_attribute("color") = Hex(t.font.color).c_str();
    if (t.alignment != report::Alignment::Left) n.append_attribute("align") = AlignmentName(t.alignment);
    if (!t.transparent) n.append_attribute("opaque") = 1;
    // Memos never write this attribute, and Reader then leaves the item's own wordWrap setting as
    // it was constructed.
    if (t.wordWrap && !dynamic_cast<const report::Memo*>(&t)) n.append_attribute("word-wrap") = 1;
    if (t.frame) n.append_attribute("frame") = static_cast<int>(t.frame);
  }
};

// Fills a report from the XML tree. It keeps the layout's name solely to put it in the error
// messages; children of a band set with unknown tags are skipped, but unknown items and band kinds
// raise.
class Reader {
 public:
  explicit Reader(std::string layout) : layout_(std::move(layout)) {}

  void Report(TppReport& r, pugi::xml_node root) {
    // Starts from the default set-up, so a missing page element, or a missing length in it, keeps
    // the default value.
    report::PageSetup page;
    if (pugi::xml_node p = root.child("page")) {
      page.paperWidth = Units(p, "width", page.paperWidth);
      page.paperHeight = Units(p, "height", page.paperHeight);
      page.orientation = std::string(p.attribute("orientation").as_string()) == "landscape"
                             ? report::Orientation::Landscape
                             : report::Orientation::Portrait;
      page.leftMargin = Units(p, "left", page.leftMargin);
      page.topMargin = Units(p, "top", page.topMargin);
      page.rightMargin = Units(p, "right", page.rightMargin);
      page.bottomMargin = Units(p, "bottom", page.bottomMargin);
    }
    // Checked on the local copy, before anything in the report has been changed.
    if (page.paperWidth <= 0 || page.paperHeight <= 0) Fail("o tamanho da página é inválido");
    r.PrinterSetup.Page = page;
    BandSet(r, root);
  }

 private:
  // Being noreturn, it lets callers go on as if the bad case were gone: found and item are not
  // null after the checks that call it.
  [[noreturn]] void Fail(const std::string& why) const {
    throw Exception("O modelo do layout \"" + layout_ + "\" é inválido: " + why + ".");
  }

  void BandSet(TppBandSet& set, pugi::xml_node n) {
    set.ClearBands();
    set.DataPipelineName = n.attribute("pipeline").as_string();
    // The old pointer belongs to the name just replaced; BindPipelines looks up the new one.
    set.DataPipeline = nullptr;
    for (pugi::xml_node c : n.children()) {
      const std::string tag = c.name();
      if (tag == "band") {
        const std::string kind = c.attribute("kind").as_string();
        const KindName* found = nullptr;
        for (const auto& k : kBandKinds)
          if (kind == k.name) found = &k;
        if (!found) Fail("a banda \"" + kind + "\" não existe");
        // A band set holds at most one band of each kind in a template, so a repeated kind is an
        // error and not a merge.
        if (set.Band(found->kind)) Fail("a banda \"" + kind + "\" aparece duas vezes");
        BandBody(set.AddBand(found->kind, Units(c, "height")), c);
      } else if (tag == "group") {
        // A missing header or footer gives a null pugixml node, which reads as height 0, enabled
        // and without items.
        TppGroup& g = set.AddGroup(c.attribute("break").as_string(), Units(c.child("header"), "height"),
                                   Units(c.child("footer"), "height"));
        g.NewPage = c.attribute("new-page").as_bool();
        BandBody(g.HeaderBand, c.child("header"));
        BandBody(g.FooterBand, c.child("footer"));
      }
    }
  }

  void BandBody(Band& b, pugi::xml_node n) {
    b.height = Units(n, "height");
    b.enabled = n.attribute("visible").as_bool(true);
    for (pugi::xml_node c : n.children()) Item(b, c);
  }

  void Item(Band& band, pugi::xml_node n) {
    const std::string tag = n.name();
    // Each known tag adds its item to the band and points here, so the properties common to all
    // items are read once, below.
    report::Item* item = nullptr;
    if (tag == "label") {
      auto& l = band.Add<report::Label>();
      l.caption = n.attribute("caption").as_string();
      item = &l;
    } else if (tag == "dbtext") {
      auto& t = band.Add<TppDBText>();
      t.DataPipelineName = n.attribute("pipeline").as_string();
      t.DataField = n.attribute("field").as_string();
      item = &t;
    } else if (tag == "memo") {
      auto& m = band.Add<report::Memo>();
      for (pugi::xml_node line : n.children("line")) m.lines.emplace_back(line.text().as_string());
      item = &m;
    } else if (tag == "sysvar") {
      auto& s = band.Add<report::SysData>();
      // A missing or unknown kind falls back to date-time; for shapes below, the fallback is a
      // horizontal line.
      const std::string kind = n.attribute("kind").as_string("date-time");
      s.kind = kind == "date" ? report::SysDataKind::Date
               : kind == "time" ? report::SysDataKind::Time
               : kind == "page" ? report::SysDataKind::PageNumber
                                : report::SysDataKind::DateTime;
      s.prefix = n.attribute("prefix").as_string();
      item = &s;
    } else if (tag == "shape") {
      auto& s = band.Add<report::Shape>();
      const std::string kind = n.attribute("kind").as_string("hline");
      s.kind = kind == "vline" ? report::ShapeKind::VerticalLine
               : kind == "rectangle" ? report::ShapeKind::Rectangle
                                     : report::ShapeKind::HorizontalLine;
      s.penWidth = n.attribute("pen").as_double(1);
      s.color = static_cast<uint32_t>(std::stoul(n.attribute("color").as_string("0"), nullptr, 16));
      item = &s;
    } else if (tag == "subreport") {
      auto& sub = band.Add<TppSubReport>();
      // Recurses through the sub-report's own bands, which may hold further sub-reports.
      BandSet(sub.Report, n);
      item = &sub;
    } else {
      Fail("o item \"" + tag + "\" não existe");
    }
    item->name = n.attribute("name").as_string();
    item->left = Units(n, "left");
    item->top = Units(n, "top");
    item->width = Units(n, "width");
    item->height = Units(n, "height");
    item->enabled = n.attribute("visible").as_bool(true);
    // The font and alignment attributes are read just for items that derive from TextItem, the
    // same test Writer uses.
    if (auto* t = dynamic_cast<report::TextItem*>(item)) Text(*t, n);
  }

  static void Text(report::TextItem& t, pugi::xml_node n) {
    t.font.family = n.attribute("font").as_string("Arial");
    t.font.size = n.attribute("size").as_double(10);
    t.font.bold = n.attribute("bold").as_bool();
    t.font.italic = n.attribute("italic").as_bool();
    t.font.color = static_cast<uint32_t>(std::stoul(n.attribute("color").as_string("0"), nullptr, 16));
    const std::string align = n.attribute("align").as_string("left");
    t.alignment = align == "right" ? report::Alignment::Right
                  : align == "center" ? report::Alignment::Center
                                      : report::Alignment::Left;
    t.transparent = !n.attribute("opaque").as_bool();
    // Assigned only when present, so that the default of the item's class is not overwritten with
    // false.
    if (n.attribute("word-wrap")) t.wordWrap = n.attribute("word-wrap").as_bool();
    t.frame = static_cast<uint8_t>(n.attribute("frame").as_int());
  }

  std::string layout_;
};

// What a text that is not a template of ours looks like, for the refusal.
std::string ForeignKind(const std::string& text) {
  // Leading blanks are skipped; blank or empty text ends up as the unknown format.
  size_t start = text.find_first_not_of(" \t\r\n");
  const std::string head = start == std::string::npos ? "" : text.substr(start, 16);
  if (head.rfind("TPF0", 0) == 0) return "um modelo binário do gerador de relatórios original";
  if (head.rfind("object ", 0) == 0) return "um modelo em texto do gerador de relatórios original";
  return "um formato desconhecido";
}

// The template's row in the settings' dataset, made current.
TDataSet* TemplateRow(const TppDatabaseSettings& s) {
  // A missing pipeline and a pipeline without a dataset lead to the same error.
  TDataSet* d = s.DataPipeline ? s.DataPipeline->DataSet() : nullptr;
  if (!d) throw Exception("O modelo não tem onde ser lido ou gravado: falta o pipeline de modelos.");
  if (!d->Active()) d->Open();
  // Moves the dataset to the template's row. Callers then read or edit the current record, so
  // nothing may move the dataset in between.
  if (!d->Locate(s.NameField, Variant(s.Name)))
    throw Exception("Modelo \"" + s.Name + "\" não encontrado.");
  return d;
}

// Resolves names to pointers for one band set and, recursively, its sub-reports, all against the
// same owner.
void BindSet(TppBandSet& set, const TComponent* owner) {
  auto bind = [owner](TppDBPipeline* p) {
    // Opens a closed dataset only if the pipeline's OpenDataSource allows it. A null pipeline
    // passes straight through.
    if (p && p->OpenDataSource && p->DataSet() && !p->DataSet()->Active()) p->DataSet()->Open();
    return p;
  };
  // With an empty name the present pointer stays, so a pipeline assigned directly in code
  // survives; a name that is not found sets it to null.
  if (!set.DataPipelineName.empty()) set.DataPipeline = bind(TppTemplate::FindPipeline(owner, set.DataPipelineName));
  auto bindBand = [&](Band& b) {
    for (int i = 0; i < b.ItemCount(); ++i) {
      report::Item& item = b.Items(i);
      // Unlike the band set, an item with an empty name has its pointer cleared, which makes Emit
      // use the print context's dataset.
      if (auto* t = dynamic_cast<TppDBText*>(&item))
        t->DataPipeline = t->DataPipelineName.empty() ? nullptr : bind(TppTemplate::FindPipeline(owner, t->DataPipelineName));
      else if (auto* sub = dynamic_cast<TppSubReport*>(&item))
        BindSet(sub->Report, owner);
    }
  };
  for (int i = 0; i < set.BandCount(); ++i) bindBand(set.Bands(i));
  for (int g = 0; g < set.GroupCount(); ++g) {
    bindBand(set.Groups(g).HeaderBand);
    bindBand(set.Groups(g).FooterBand);
  }
}

}  // namespace

void TppTemplate::New() {
  report_.ClearBands();
  report_.DataPipelineName.clear();
  // Clearing the name alone would not be enough, because BindSet leaves the pointer untouched when
  // the name is empty.
  report_.DataPipeline = nullptr;
  report_.PrinterSetup.Page = report::PageSetup{};
}

std::string TppTemplate::Text() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(kRoot);
  root.append_attribute("version") = 1;
  Writer().Report(report_, root);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// Accepts text that parses and has the expected root; anything else ends in one of two errors, a
// damaged template or a foreign format.
void TppTemplate::SetText(const std::string& text, const std::string& layout) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  pugi::xml_node root = doc.child(kRoot);
  if (parsed && root) {
    Reader(layout).Report(report_, root);
    return;
  }
  const size_t start = text.find_first_not_of(" \t\r\n");
  const bool ours = start != std::string::npos && text.compare(start, 14, std::string("<") + kRoot) == 0;
  // Text that starts like XML, fails to parse and mentions the root's name is reported as damaged,
  // with the parser's description. The name is searched for anywhere because saved text begins
  // with an XML declaration.
  if (ours || (!parsed && start != std::string::npos && text[start] == '<' && text.find(kRoot) != std::string::npos))
    throw Exception("O modelo do layout \"" + layout + "\" é inválido: " + parsed.description() + ".");
  // Text that parsed but has another root is passed on as empty, so it is described as an unknown
  // format.
  throw Exception("O layout \"" + layout + "\" está gravado em " + ForeignKind(parsed ? std::string() : text) +
                  " e não pode ser lido. Cadastre um novo layout e desenhe-o no designer.");
}

void TppTemplate::LoadFromFile() {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFOpenError("Não foi possível abrir o arquivo " + FileName);
  std::ostringstream text;
  // An empty file yields an empty string, which SetText refuses.
  text << in.rdbuf();
  SetText(text.str(), FileName);
}

void TppTemplate::SaveToFile() const {
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Não foi possível criar o arquivo " + FileName);
  out << Text();
  // Output is buffered, so a failed write may show up only at the flush; the test also catches an
  // earlier error of the stream.
  if (!out.flush()) throw EFCreateError("Não foi possível gravar o arquivo " + FileName);
}

void TppTemplate::LoadFromDatabase() {
  TDataSet* d = TemplateRow(DatabaseSettings);
  TField* f = d->FieldByName(DatabaseSettings.TemplateField);
  // Catches a null field. An empty value that is not null goes on to SetText and is refused there.
  if (f->IsNull()) throw Exception("O modelo \"" + DatabaseSettings.Name + "\" está vazio.");
  SetText(f->AsBytes(), DatabaseSettings.Name);
}

void TppTemplate::SaveToDatabase() {
  TDataSet* d = TemplateRow(DatabaseSettings);
  // Built before Edit, so an item that cannot be written raises while the row is still untouched.
  const std::string text = Text();
  d->Edit();
  try {
    d->FieldByName(DatabaseSettings.TemplateField)->SetAsBytes(text);
    d->Post();
  } catch (...) {
    // Takes the dataset out of edit mode before the error goes on to the caller.
    d->Cancel();
    throw;
  }
  // Reached only after Post succeeds, so a failed save leaves the report marked as modified.
  report_.Modified = false;
}

void TppTemplate::Save() {
  if (SaveTo == stDatabase) {
    SaveToDatabase();
  } else {
    SaveToFile();
    // SaveToFile does not touch the flag, so it is cleared here, once the write has succeeded.
    report_.Modified = false;
  }
}

// Looks at the owner's direct components and returns the first match. Letter case counts, unlike
// in TComponent::FindComponent.
TppDBPipeline* TppTemplate::FindPipeline(const TComponent* owner, const std::string& userName) {
  if (!owner) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* p = dynamic_cast<TppDBPipeline*>(owner->Components(i)); p && p->UserName() == userName) return p;
  return nullptr;
}

// If the report has no owner, every lookup gives null and items that name a pipeline print empty
// text.
void TppTemplate::BindPipelines() { BindSet(report_, report_.Owner()); }
