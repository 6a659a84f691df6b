#pragma once
// The template of a TppReport: its page, bands, groups, sub-reports and items with their
// properties, written as XML of our own (root <norva-report>). A template is read from and
// written to a file, or a database row: the row of the settings' pipeline whose name field holds
// the template's name, the text in its template field (a BLOB).
//
// Items that print data name their pipeline by its user name ("RBpp_NotaFiscal") and a field;
// pipelines are made at run time over datasets, owned by the report's owner, and are bound by
// name each time the report prints. A template in another format (one of the original report
// designer) is refused with an error that names the layout.
#include <string>

#include "Items.h"

class TppReport;
class TppBandSet;
class TppDBPipeline;
class TComponent;

// A field of a pipeline, named by the pipeline's user name.
class TppDBText : public report::TextItem {
 public:
  std::string DataPipelineName;
  std::string DataField;
  TppDBPipeline* DataPipeline = nullptr;  // bound when the report prints; not owned
  void Emit(const report::PrintContext& ctx, double x0, double y0, report::PageContent& page) const override;
};

enum TppFormatType { ftASCII };
enum TppSaveToType { stFile, stDatabase };

struct TppDatabaseSettings {
  TppDBPipeline* DataPipeline = nullptr;  // the rows of templates; not owned
  std::string NameField;
  std::string TemplateField;
  std::string Name;  // the template's name: the value of NameField in its row
};

class TppTemplate {
 public:
  explicit TppTemplate(TppReport& report) : report_(report) {}

  TppDatabaseSettings DatabaseSettings;
  TppFormatType Format = ftASCII;
  TppSaveToType SaveTo = stFile;
  std::string FileName;

  // An empty report: no bands, A4.
  void New();
  // The report as template text, and back. Reading replaces the report's bands, groups and page;
  // text in another format raises the refusal naming `layout`.
  std::string Text() const;
  void SetText(const std::string& text, const std::string& layout);

  void LoadFromFile();
  void SaveToFile() const;
  // The row of DatabaseSettings.Name: raises when the pipeline has no dataset, no such row, or
  // (loading) its template field is empty.
  void LoadFromDatabase();
  // Writes the template into that row and posts it.
  void SaveToDatabase();
  // SaveTo decides.
  void Save();

  // Binds DataPipelineName of the report and its sub-reports, and the pipeline of each data item,
  // to the pipelines of those user names among the components of the report's owner; a pipeline
  // that is found opens its data when it has to.
  void BindPipelines();
  // The pipelines a template may name: the TppDBPipeline components of `owner`.
  static TppDBPipeline* FindPipeline(const TComponent* owner, const std::string& userName);

 private:
  TppReport& report_;
};
