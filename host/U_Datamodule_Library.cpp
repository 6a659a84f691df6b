/*
 * Sets up what the module's forms share: the database connection, the language dispatcher, the
 * grid localizer, image lists and grid styles. The constructor builds them all as components owned
 * by the data module and hooks the two events. The creation event then loads the translation file,
 * and the after-connect event prepares the server session. The remaining methods run their own
 * queries through the connection's alias, so they act on that same session.
 */
#include "U_Datamodule_Library.h"

#include <unistd.h>

#include <climits>
#include <memory>

#include "db/Param.h"
#include "db/DBTables.h"
#include "U_Configuracao.h"

TDataModule_Library* DataModule_Library = nullptr;

namespace {

constexpr const char* kArquivoTraducao = "traducaodevexpress.ini";

// The "Windows Standard" sheet: each part of a view with its colour and text colour.
TcxGridTableViewStyleSheet* FolhaWindowsStandard(TcxStyleRepository* repositorio, const std::string& nome,
                                                 bool bandas) {
  // One row per part of a grid view; papel is both the part's key in the sheet and the ending of
  // its style's name.
  struct Parte {
    const char* papel;
    TColor cor, texto;
  };
  static const Parte partes[] = {
      {"Content", clWindow, clWindowText},   {"ContentEven", clWindow, clWindowText},
      {"ContentOdd", clWindow, clWindowText}, {"Selection", clHighlight, clHighlightText},
      {"Inactive", clBtnFace, clBtnText},    {"Footer", clBtnFace, clBtnText},
      {"Group", clBtnFace, clBtnText},       {"GroupByBox", clBtnFace, clBtnText},
      {"Header", clBtnFace, clBtnText},      {"Indicator", clBtnFace, clBtnText},
      {"Preview", clWindow, clBlue},         {"BandHeader", clBtnFace, clBtnText},
  };
  auto* folha = new TcxGridTableViewStyleSheet(repositorio);
  folha->SetName(nome);
  folha->SetCaption("Windows Standard");
  for (const Parte& parte : partes) {
    // Twelve parts are listed; a sheet for plain table views leaves out the band header and gets
    // eleven.
    if (!bandas && std::string(parte.papel) == "BandHeader") continue;
    // The sheet's name is the prefix, so both sheets can live in one repository: "DefaultHeader"
    // beside "Default2Header".
    TcxStyle* estilo = repositorio->CreateStyle(nome + parte.papel);
    estilo->SetColor(parte.cor);
    estilo->SetTextColor(parte.texto);
    folha->Styles()->SetStyle(parte.papel, estilo);
  }
  return folha;
}

TImageList* ListaImagens(TComponent* owner, const std::string& nome, int largura, int altura) {
  auto* lista = new TImageList(owner);
  lista->SetName(nome);
  lista->SetWidth(largura);
  lista->SetHeight(altura);
  lista->SetMasked(true);
  return lista;
}

}  // namespace

// Without a data module this does nothing and the form stays unlinked, so the data module has to
// exist before the forms that call it.
void LigaTraducao(TsiLang* siLang) {
  if (DataModule_Library) siLang->SetDispatcher(DataModule_Library->siLangDispatcher_Main);
}

std::string PastaProgramaHost() {
  char caminho[PATH_MAX];
  // readlink writes no terminating zero, so the text is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1);
  // If the link cannot be read, the current folder stands in, still ending in a slash.
  if (n <= 0) return "./";
  std::string exe(caminho, static_cast<size_t>(n));
  // Cuts after the last slash: "/opt/app/host" gives "/opt/app/".
  return exe.substr(0, exe.rfind('/') + 1);
}

TDataModule_Library::TDataModule_Library(TComponent* AOwner) : TDataModule(AOwner) {
  SetName("DataModule_Library");
  Database1 = new TDatabase(this);
  Database1->SetName("Database1");
  // Queries find this connection by the alias, not by a pointer, so it must stay the same constant
  // they use.
  Database1->SetDatabaseName(NomeBanco);
  Database1->SetDriverName("ORACLE");
  Database1->SetLoginPrompt(false);
  Database1->SetSessionName("Default");
  // Goes through a virtual method, so a derived module can change how a session is prepared.
  Database1->AfterConnect = [this](TObject* Sender) { Database1AfterConnect(Sender); };

  siLangDispatcher_Main = new TsiLangDispatcher(this);
  siLangDispatcher_Main->SetName("siLangDispatcher_Main");
  siLangDispatcher_Main->SetActiveLanguage(1);

  cxLocalizer = new TcxLocalizer(this);
  cxLocalizer->SetName("cxLocalizer");

  imageListVeiculos = ListaImagens(this, "imageListVeiculos", 256, 150);
  ImageListCheckListVeiculos = ListaImagens(this, "ImageListCheckListVeiculos", 256, 150);
  ImageListPneus = ListaImagens(this, "ImageListPneus", 48, 70);

  Main_StyleRepository = new TcxStyleRepository(this);
  Main_StyleRepository->SetName("Main_StyleRepository");
  for (int i = 1; i <= 23; ++i) {
    TcxStyle* estilo = Main_StyleRepository->CreateStyle("cxStyle" + std::to_string(i));
    estilo->Font()->SetName("Tahoma");
    estilo->Font()->SetSize(8);
  }
  Default = FolhaWindowsStandard(Main_StyleRepository, "Default", false);
  Default2 = FolhaWindowsStandard(Main_StyleRepository, "Default2", true);

  // The handler uses the localizer created above, so that component must exist before the event
  // fires.
  OnCreate = [this](TObject* Sender) { DataModuleCreate(Sender); };
}

void TDataModule_Library::DataModuleCreate(TObject* Sender) {
  const std::string arquivo = PastaProgramaHost() + kArquivoTraducao;
  // A missing translation file is no error: the localizer is simply never activated.
  if (!FileExists(arquivo)) return;
  cxLocalizer->LoadFromFile(arquivo);
  cxLocalizer->SetLanguageIndex(1);
  cxLocalizer->SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(TObject* Sender) {
  // The role's password is the installation's; it never appears in the source or a log.
  Database1->Execute("SET ROLE NORVA_USER IDENTIFIED BY " +
                     SenhaRoleNorvaUser(Database1->Params().Values("SERVER NAME")));
  // Runs after the role is set, so the calls below already have the role's rights.
  Database1->Execute("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
  // A company parameter that is absent or not a number falls back to company 1.
  TParams params;
  params.CreateParam(ftFloat, "empresa", ptInput)
      ->SetAsFloat(StrToFloatDef(Database1->Params().Values("DEFAULT COMPANY"), 1));
  Database1->Execute("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;", &params);
}

// The company is kept in the server session, so later statements on this connection that ask the
// package for it, such as RetornaEmpresa, see the new value.
void TDataModule_Library::SetEmpresa(double CodigoEmpresa) {
  TQuery query(nullptr);
  query.SetDatabaseName(NomeBanco);
  query.SQL().Add("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
  query.ParamByName("empresa")->SetAsFloat(CodigoEmpresa);
  query.ExecSQL();
}

// Reading consumes the rows: a second call in the same session returns empty text unless new ones
// were written.
std::string TDataModule_Library::LeParametrosSessao() {
  TQuery query(nullptr);
  query.SetDatabaseName(NomeBanco);
  // In LIKE only the percent sign is a wildcard here; the asterisks are literal characters of the
  // marker.
  query.SQL().Add("select * from norva.norva_session where name like '*BDE*%' order by n_value");
  query.Open();
  std::string linhas;
  // The flag drops after the first row, so line breaks stand between lines and none at the end.
  for (bool primeira = true; !query.Eof(); query.Next(), primeira = false) {
    if (!primeira) linhas += sLineBreak;
    // Strips the marker from the name: a row "*BDE*SERVER NAME" with value X becomes "SERVER
    // NAME=X".
    linhas += StringReplace(query.FieldByName("NAME")->AsString(), "*BDE*", "", rfReplaceAll) + "=" +
              query.FieldByName("C_VALUE")->AsString();
  }
  query.Close();
  // The same query object is reused, so the old statement must be cleared or the delete would be
  // appended to it.
  query.SQL().Clear();
  query.SQL().Add("delete norva.norva_session where name like '*BDE*%'");
  query.ExecSQL();
  return linhas;
}
