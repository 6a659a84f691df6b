// The generation run: for each selected title its slip is made (or the stored one reused), stored
// with the title's typeable line, its notice queued, and the slips made merged into one file that
// is opened or printed.
#include "framework/C_Consultas.h"
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "db/DBDatabase.h"
#include "db/Field.h"
#include "edoc/U_eDoc.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"
#include "shell/PdfMerge.h"
#include "shell/Shell.h"
#include "slipengine/bolCodBar.h"
#include "ui/Dialogs.h"
#include "U_EdocImpressaoBoleto.h"
#include "U_MensagemNossoNumero.h"
#include "U_Rel_DivergenciaHomologacao.h"
#include "U_ValidacaoHomologacaoBoleto.h"

namespace {

void Erro(const std::string& texto) { MessageDlg(texto, mtError, {mbOK}); }

// Identifiers travel as double in this code. The cast drops the fraction, so 1234.0 becomes
// "1234", where std::to_string on the double itself would give "1234.000000".
std::string Inteiro(double valor) { return std::to_string(static_cast<long long>(valor)); }

// A folder of its own for one written file, inside this user's private slip folder.
std::string PastaPropria() {
  // mkdtemp replaces the six X in place and creates the folder in the same step, so two loads of
  // the same file name end up in different folders. A failure throws; carregarBoleto catches that
  // and returns ''.
  std::string modelo = shell::PrivateFolder("norva-boletos") + "carga-XXXXXX";
  if (!mkdtemp(modelo.data())) throw EInOutError("Não foi possível criar a pasta " + modelo + ": " + std::strerror(errno));
  return modelo + "/";
}

// Writes `bytes` to a file that did not exist before; false when it cannot.
bool EscreveArquivoNovo(const std::string& caminho, const std::string& bytes) {
  // O_EXCL makes an existing name fail instead of being overwritten, O_NOFOLLOW refuses a symbolic
  // link as the last part of the path, and 0600 gives access to the owner alone.
  const int fd = open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t escrito = 0;
  // write may take fewer bytes than asked. With 10000 bytes and a first write of 4096, the next
  // one starts at offset 4096 for the remaining 5904. A signal before any byte was taken (EINTR)
  // just repeats the call; any other error, or zero bytes, leaves the loop with escrito short.
  while (escrito < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    escrito += static_cast<size_t>(n);
  }
  // close comes first in the condition so that the descriptor is released even after a short
  // write, and because close itself can report a late write error. A partial file is removed, so a
  // caller that gets false finds nothing under that name.
  const bool completo = close(fd) == 0 && escrito == bytes.size();
  if (!completo) unlink(caminho.c_str());
  return completo;
}

// The last part of a stored name, without a folder of either system; '' when nothing usable is left.
std::string NomeBase(const std::string& nome) {
  // Both separators count because the stored name may come from either system: "C:\tmp\b.pdf" and
  // "/tmp/b.pdf" both give "b.pdf".
  const size_t barra = nome.find_last_of("/\\");
  std::string base = Trim(barra == std::string::npos ? nome : nome.substr(barra + 1));
  // A NUL byte inside the name would end it early once it is passed to open through c_str().
  base.erase(std::remove(base.begin(), base.end(), '\0'), base.end());
  // These two are folder names, not files; '' makes carregarBoleto build a name of its own.
  if (base == "." || base == "..") return "";
  return RemoveCaracteresInvalidos(base);
}

// Reads the whole file as binary. A file that cannot be opened throws, so GravarBoletoGerado stops
// before it touches the database.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"%s\"", {caminho});
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Without the manager form or its core object the text is dropped silently, so callers need no
// check of their own.
void TF_eDocImpressaoBoleto::LogGerenciador(const std::string& Texto, TColor Cor) {
  if (F_eDoc && F_eDoc->Nucleo) F_eDoc->Nucleo->exibirLog(Texto, Cor);
}

// Entry point for the manager. Viewing gives operation "I", anything else "N"; the origin is "A"
// except when viewing from the visible NFSe tab, which gives "M". The origin selects the SQL
// criterion and the way the notice is made, while the operation decides whether a reused slip gets
// a notice.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) {
  std::string origem = "A";
  std::string operacao = Operacao == opVisualizar ? "I" : "N";
  if (F_eDoc && F_eDoc->Showing() && F_eDoc->PageControl1->ActivePage() == F_eDoc->TabSheetNFSe &&
      Operacao == opVisualizar)
    origem = "M";
  return GerarBoleto(origem, operacao, 0, Date(), "", false, Enviar, SomenteLinhaDigitavel);
}

// Prepares everything the run reads: it closes the lookups left from an earlier run, builds and
// opens the selection, and ends with the parameter queries. An empty selection aborts here, so the
// loop in GerarBoleto can count on at least one record.
void TF_eDocImpressaoBoleto::AbreSelecaoGeracao(const std::string& Origem, int OpcaoValor, TDateTime DataBase) {
  TQuery* q = Q_Impressao_Boleto_Laser;
  q->Close();
  for (TQuery* d : {Q_AgenciaBoleto, Q_Observacao_Banco}) d->Close();
  if (Q_Titulo) Q_Titulo->Close();
  q->SQL().Clear();
  VDivergenciaHomologacao = false;
  bool avulso = false;
  if (F_eDoc && F_eDoc->Showing()) {
    TTabSheet* pagina = F_eDoc->PageControl1->ActivePage();
    // The stand-alone query serves the NFe and NFSe tabs, and then only while the manager is
    // showing; any other situation uses the laser query.
    avulso = pagina == F_eDoc->TabSheetNFe || pagina == F_eDoc->TabSheetNFSe;
  }
  q->SQL().SetText(avulso ? sql_boleto_avulso : sql_boleto_laser);
  // Both criteria are switched off before one is switched on, so exactly one filter is left:
  // CRITERIO-01 for origin "A", CRITERIO-00 for the others. The ORDER BY is added last because it
  // must close the statement.
  AtivaCriteriosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  if (Origem == "A") {
    AtivaCriteriosSQL(q, {"CRITERIO-01"}, true);
    q->SQL().Add(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ");
  } else {
    AtivaCriteriosSQL(q, {"CRITERIO-00"}, true);
    q->SQL().Add(" ORDER BY t.sequencial_titulo_receber ");
  }
  q->ParamByName("DATA_BASE")->SetAsDate(DataBase);
  q->ParamByName("OPCAO_VALOR")->SetAsInteger(OpcaoValor);
  q->Open();
  q->First();
  if (q->IsEmpty()) {
    Erro("Não há boletos a serem impressos!");
    Abort();
  }
  // A title that carries a supplier authorization code skips the bank and account check. The test
  // looks at the record the query stands on, which after First() is the first one.
  if (Trim(q->FieldByName("SUPPLIER_CODIGO_AUTORIZACAO")->AsString()).empty()) ConfereBancoConta();
  ConfereBibliotecasPdf();
  AbreParametrosRodada();
}

// A failure here is shown to the user but does not stop the run; slips can still be made and
// stored, and a merge that fails later is reported by ImprimeBoletosGerados returning false.
void TF_eDocImpressaoBoleto::ConfereBibliotecasPdf() {
  // the PDF component Windows needed: here the merge library, which loads or not
  try {
    if (!shell::MergeLibraryLoads()) InstalaDllsPDF(false);
  } catch (const std::exception&) {
    Erro("É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de T.I. ");
  }
}

// Runs through the selected titles one by one. For each it decides whether to list and send, takes
// the stored slip or has GerarBoletoTitulo make one, and collects the file path. After the loop
// the collected files are merged and opened or printed. False means that something went wrong for
// at least one title or at the end, with the texts in FalhasGeracao; a stop by Abort or an error
// leaves as an exception instead.
bool TF_eDocImpressaoBoleto::GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor,
                                         TDateTime DataBase, const std::string& Justificativa, bool regerar,
                                         bool Enviar, bool SomenteLinhaDigitavel) {
  bool resultado = true;
  TStringList boletos;
  TStringList mensagemInstrucao;
  bool listar = false, enviar = false, imprimir = false;
  std::vector<std::string> gravados;
  FalhasGeracao.clear();
  AbreSelecaoGeracao(Origem, OpcaoValor, DataBase);
  TQuery* q = Q_Impressao_Boleto_Laser;
  try {
    for (q->First(); !q->Eof(); q->Next()) {
      const double titulo = CampoSelecao("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
      // One title that is not approved ends the whole run, not just its own turn. The check is
      // skipped when the caller wants just the typeable line.
      if (CampoSelecao("SITUACAO_APROVACAO")->AsString() != "A" && !SomenteLinhaDigitavel) {
        Erro("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!");
        Abort();
      }
      // With origin "A" and sending requested, a title flagged this way is neither listed nor
      // sent, but its slip is still made and stored below.
      if (Origem == "A" && Enviar && CampoSelecao("NAO_EMITE_BOLETO_FATURAMENTO")->AsInteger() == 1) {
        enviar = false;
        listar = false;
      } else if (FEnviaBoletoApenasSeNaoExistir == 1) {
        // This must be asked before the slip is made, since afterwards the title would have one. A
        // title that already had a slip stays out of the printed file, yet its notice still
        // follows Enviar.
        listar = !ExisteBoletoGerado(titulo);
        imprimir = listar;
        enviar = Enviar;
      } else if (FEnviaBoletoApenasSeNaoExistir == 0) {
        listar = true;
        imprimir = true;
        enviar = Enviar;
      }
      // Cleared for each title so that bank, branch and remark data of the previous title cannot
      // end up on this slip.
      V_DadosAgenciaBoleto.clear();
      V_PostoAgencia.clear();
      V_ObservacaoBoleto.clear();
      if (!Trim(CampoSelecao("SUPPLIER_CODIGO_AUTORIZACAO")->AsString()).empty()) regerar = false;

      std::string caminho;
      // When regenerating, the stored slip is not even loaded and caminho stays empty. Otherwise
      // an empty path means there was no usable stored slip, and one is made.
      if (!regerar) caminho = carregarBoleto(titulo);
      if (regerar || caminho.empty()) {
        switch (GerarBoletoTitulo(Origem, OpcaoValor, Justificativa, enviar, regerar, mensagemInstrucao, caminho)) {
          case TResultadoTitulo::Gerado:
            gravados.push_back(Inteiro(titulo));
            break;
          // The slip is stored and its path is kept, so it counts as saved and can still be
          // listed; what failed is the notice.
          case TResultadoTitulo::AvisoNaoEnfileirado:
            gravados.push_back(Inteiro(titulo));
            imprimir = false;
            resultado = false;
            Falha("Falha no Envio dos Boletos!");
            break;
          case TResultadoTitulo::Recusado:
            resultado = false;
            break;
          case TResultadoTitulo::DeOutraEstacao:
            // stored meanwhile by another station: reused as a stored slip is
            if (FEnviaBoletoApenasSeNaoExistir == 1) listar = false;
            break;
        }
      }
      // Covers slips that GerarBoletoTitulo did not store in this run: those loaded from the table
      // and those taken over from another station. Slips made here had their notice inside
      // GerarBoletoTitulo, and the check against gravados prevents a second one. With operation
      // "I" reused slips send nothing.
      if (!caminho.empty() && !GeradoNestaRodada(gravados, titulo) && Operacao == "N" &&
          !GerarNotificacaoEnvioBoleto(titulo, enviar)) {
        imprimir = false;
        resultado = false;
        Falha("Falha no Envio dos Boletos!");
      }
      if (listar && !caminho.empty()) boletos.Add(caminho);
    }
  } catch (...) {
    // Each slip is committed by itself when no outer transaction is open, so those saved before
    // the interruption remain. The log names their titles, and the exception then goes on to the
    // caller.
    if (!gravados.empty()) {
      std::string lista;
      for (const std::string& t : gravados) lista += (lista.empty() ? "" : ", ") + t;
      LogGerenciador("Geração interrompida. Boletos gravados antes da interrupção, títulos: " + lista, clRed);
    }
    throw;
  }
  // The slips are already stored at this point; a failure to merge, open or print changes the
  // result and the message but undoes nothing.
  if (imprimir && Faturamento == 0 && !ImprimeBoletosGerados(boletos)) {
    resultado = false;
    Falha("Boletos gerados e gravados, mas o arquivo dos boletos não pôde ser " +
          std::string(LeModoEmissao() == "V" || Imprimir == 0 ? "aberto." : "impresso."));
  }
  return resultado;
}

// Compares the texts from Inteiro, the same form in which the titles were added, rather than two
// doubles.
bool TF_eDocImpressaoBoleto::GeradoNestaRodada(const std::vector<std::string>& Gravados, double SequencialTitulo) {
  return std::find(Gravados.begin(), Gravados.end(), Inteiro(SequencialTitulo)) != Gravados.end();
}

// Each text is kept once: three titles whose notice fails leave a single "Falha no Envio dos
// Boletos!".
void TF_eDocImpressaoBoleto::Falha(const std::string& Texto) {
  if (std::find(FalhasGeracao.begin(), FalhasGeracao.end(), Texto) == FalhasGeracao.end()) FalhasGeracao.push_back(Texto);
}

// Makes, stores and announces the slip of the current record. The order matters: the number comes
// first because the slip and its typeable line are built on it, the homologation check comes
// before the PDF, and the notice comes after storage because for origin "A" it reads the slip back
// from the table. Caminho returns the file to list, or '' when the title is refused.
TF_eDocImpressaoBoleto::TResultadoTitulo TF_eDocImpressaoBoleto::GerarBoletoTitulo(
    const std::string& Origem, int OpcaoValor, const std::string& Justificativa, bool Enviar, bool Regerar,
    TStrings& MensagemInstrucao, std::string& Caminho) {
  const double titulo = CampoSelecao("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
  Codigo_Banco = CampoSelecao("CODIGO_BANCO")->AsFloat();
  Banco_Correspondente = CampoSelecao("BANCO_CORRESPONDENTE")->Value();
  conta_correspondente = CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->Value();
  const Variant lido = CampoSelecao("NUMERO_TITULO_BANCO")->Value();
  // The number read with the selection is handed over together with whether it may be reused.
  // False means this station did not get the number, so the title is looked up as another
  // station's work.
  if (!GerarNossoNumero(&lido, !Regerar)) return OutraEstacao(titulo, Caminho);
  // Remembers the number this slip is drawn with. NumeroAindaDoTitulo compares it with the title's
  // row just before storing.
  NumeroDesenhado = NumeroBoletoTitulo;
  VerificaFaixaNossoNumeroTitulo();
  ImprimeNoComponenteCOM();
  PreencherBoleto(OpcaoValor, false);
  bolBoleto->NossoNumero = NumeroBoletoTitulo;

  const std::string linhaDigitavel = bolBoleto->CodigoBarra()->LinhaDigitavel();
  const std::string localPagamento = Copy(bolBoleto->LocalPagamento, 1, 70);
  const std::vector<std::string> linhas = LinhasInstrucaoGravadas();
  // A mismatch refuses the title before the PDF exists, so there is no file, no stored row and no
  // notice for it.
  if (!HomologacaoConfere()) {
    Falha("Boleto não gerado: a parametrização homologada da conta foi alterada.");
    return TResultadoTitulo::Recusado;
  }

  Caminho = bolBoleto->GerarPDF("X", Origem, MensagemInstrucao);
  if (!GravarBoletoGerado(Caminho, linhaDigitavel, linhas, localPagamento, Origem, Justificativa, MensagemInstrucao))
    return OutraEstacao(titulo, Caminho);

  // For origins other than "A" the notice attaches the file just made, and its outcome does not
  // change the result. For "A" no path is passed, so the attachment is loaded from the table, and
  // a notice that could not be queued is reported to GerarBoleto.
  if (Origem != "A") {
    GerarNotificacaoEnvioBoleto(titulo, Caminho, Enviar);
    return TResultadoTitulo::Gerado;
  }
  return GerarNotificacaoEnvioBoleto(titulo, Enviar) ? TResultadoTitulo::Gerado : TResultadoTitulo::AvisoNaoEnfileirado;
}

// Picks the bank and account whose number range applies. A correspondent bank takes precedence:
// with Codigo_Banco 10 and correspondent "20", banco_NN becomes 20 and the account comes from
// SEQ_CONTA_CORRESPONDENTE; with a null correspondent they are 10 and the default account. Both
// callers must set Codigo_Banco and Banco_Correspondente first.
void TF_eDocImpressaoBoleto::VerificaFaixaNossoNumeroTitulo() {
  if (!Banco_Correspondente.IsNull()) {
    banco_NN = StrToFloat(Banco_Correspondente.AsString());
    sequencial_conta = CampoSelecao("SEQ_CONTA_CORRESPONDENTE")->AsFloat();
  } else {
    banco_NN = Codigo_Banco;
    sequencial_conta = CampoSelecao("SEQ_CONTA_CORRENTE_DEFAULT")->AsFloat();
  }
  VerificaFaixaNossoNumero(Variant(banco_NN), Variant(sequencial_conta));
}

// Titles not set up for the component pass straight through. For the others the component does the
// printing and Abort then leaves the run, so none of the caller's later steps, such as filling,
// PDF or storage, take place.
void TF_eDocImpressaoBoleto::ImprimeNoComponenteCOM() {
  if (CampoSelecao("UTILIZA_COBREBEMX")->AsInteger() != 1) return;
  // For this bank code the first character of the number is left out: "12345" is passed on as
  // "2345".
  if (Codigo_Banco == 104) NumeroBoletoTitulo = Copy(NumeroBoletoTitulo, 2, NumeroBoletoTitulo.size());
  ImprimirBoletoCobreBemX();
  Abort();
}

// True when the validation found no divergence. The flag is reset first, so the result concerns
// this title alone. If the validation throws, the report is still produced and the exception then
// goes on, which ends the run instead of refusing one title.
bool TF_eDocImpressaoBoleto::HomologacaoConfere() {
  VDivergenciaHomologacao = false;
  // the report of what changed, also when the validation failed on the way
  auto divergencias = [this] {
    if (!ExisteDivergenciaHomologacao()) return;
    std::unique_ptr<TF_Rel_DivergenciaHomologacao> relatorio(new TF_Rel_DivergenciaHomologacao(this));
    Erro("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
    relatorio->Pr_ImprimeDivergenciaHomologacao();
    VDivergenciaHomologacao = true;
  };
  try {
    ValidarHomologacaoBoleto(this);
  } catch (...) {
    divergencias();
    throw;
  }
  divergencias();
  return !VDivergenciaHomologacao;
}


// Decides what happens when the number belongs to another station. If that station's slip is
// already stored, it is loaded and reused; if not, the title is refused with a message. Caminho is
// overwritten in both cases, so a PDF drawn here but not stored cannot be listed.
TF_eDocImpressaoBoleto::TResultadoTitulo TF_eDocImpressaoBoleto::OutraEstacao(double SequencialTitulo,
                                                                             std::string& Caminho) {
  Caminho = carregarBoleto(SequencialTitulo);
  if (!Caminho.empty()) {
    LogGerenciador("O boleto do título " + Inteiro(SequencialTitulo) + " foi gerado por outra estação e foi reaproveitado.",
                   clBlack);
    return TResultadoTitulo::DeOutraEstacao;
  }
  const std::string texto = "O boleto do título " + Inteiro(SequencialTitulo) +
                            " está sendo gerado por outra estação (Nosso Número " + NumeroBoletoTitulo +
                            "): nada foi gravado para ele nesta estação.";
  LogGerenciador(texto, clRed);
  Falha(texto);
  return TResultadoTitulo::Recusado;
}

// Returns the instruction lines as they are stored. A non-blank substitute remark replaces the
// slip's own instructions; otherwise up to eight of them are taken, each cut to 70 characters, and
// missing ones stay ''.
std::vector<std::string> TF_eDocImpressaoBoleto::LinhasInstrucaoGravadas() {
  if (!Trim(ObservacaoSubstituida()).empty()) return LinhasInstrucaoObservacao(Trim(ObservacaoSubstituida()));
  std::vector<std::string> linhas(8);
  const TStringList& instrucoes = bolBoleto->Instrucoes();
  for (int i = 0; i < 8 && i < instrucoes.Count(); ++i) linhas[i] = Copy(instrucoes[i], 1, 70);
  return linhas;
}

// Stores the PDF and its data, either on the Serasa item when ID_SERASA_PEFIN_ITEM is set or as a
// new row for the title. False means the title's number changed meanwhile and nothing was written;
// database errors are thrown.
bool TF_eDocImpressaoBoleto::GravarBoletoGerado(const std::string& Arquivo, const std::string& LinhaDigitavel,
                                                const std::vector<std::string>& LinhasInstrucao,
                                                const std::string& LocalPagamento, const std::string& Origem,
                                                const std::string& Justificativa, const TStrings& MensagemInstrucao) {
  const std::string bytes = LeArquivo(Arquivo);
  const std::string nome = ExtractFileName(Arquivo);
  std::string colunas, valores;
  // Builds the eight columns and their parameters in step, so the names and values of the INSERT
  // stay in the same order: the first pass adds ", LINHA_INSTRUCAO_1" and ", :LINHA_INSTRUCAO_1".
  for (int i = 1; i <= 8; ++i) {
    colunas += ", LINHA_INSTRUCAO_" + std::to_string(i);
    valores += ", :LINHA_INSTRUCAO_" + std::to_string(i);
  }
  std::unique_ptr<TQuery> grava;
  if (ID_SERASA_PEFIN_ITEM != 0) {
    std::string linhas;
    for (int i = 1; i <= 8; ++i) linhas += ", LINHA_INSTRUCAO_" + std::to_string(i) + " = :LINHA_INSTRUCAO_" + std::to_string(i);
    grava = framework::ConsultaAvulsa("UPDATE NORVA_FIN.SERASA_PEFIN_ITEM SET BOLETO_IMPRESSO = :BOLETO, NOME_ARQUIVO = :NOME,\n"
                    "       LINHA_DIGITAVEL = :LINHA_DIGITAVEL, LOCAL_PAGAMENTO = :LOCAL_PAGAMENTO" + linhas + "\n"
                    " WHERE ID_SERASA_PEFIN_ITEM = :ID");
    grava->ParamByName("LINHA_DIGITAVEL")->SetAsString(LinhaDigitavel);
    grava->ParamByName("LOCAL_PAGAMENTO")->SetAsString(LocalPagamento);
    grava->ParamByName("ID")->SetAsFloat(ID_SERASA_PEFIN_ITEM);
  } else {
    grava = framework::ConsultaAvulsa("INSERT INTO NORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,\n"
                    "  NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO" + colunas + ",\n"
                    "  MENSAGEM_COMPLETA, JUSTIFICATIVA)\n"
                    "VALUES (NORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :TITULO, :NOME, :BOLETO, USER, SYSDATE, :ORIGEM,\n"
                    "  :VALOR" + valores + ", :MENSAGEM, :JUSTIFICATIVA)");
    grava->ParamByName("TITULO")->SetAsFloat(CampoSelecao("SEQUENCIAL_TITULO_RECEBER")->AsFloat());
    grava->ParamByName("ORIGEM")->SetAsString(Origem);
    grava->ParamByName("VALOR")->SetAsCurrency(CampoSelecao("VALOR")->AsCurrency());
    grava->ParamByName("MENSAGEM")->SetAsString(MensagemInstrucao.Text());
    grava->ParamByName("JUSTIFICATIVA")->SetAsString(Justificativa);
  }
  // From here on the parameters exist in both statements. A list with fewer than eight lines is
  // filled up with '', as every parameter needs a value.
  grava->ParamByName("NOME")->SetAsString(nome);
  grava->ParamByName("BOLETO")->SetAsBlob(bytes);
  for (int i = 0; i < 8; ++i)
    grava->ParamByName("LINHA_INSTRUCAO_" + std::to_string(i + 1))
        ->SetAsString(i < static_cast<int>(LinhasInstrucao.size()) ? LinhasInstrucao[i] : std::string());

  // the slip and the title's typeable line are one change
  TDatabase* conexao = DataModule_Library->Database1;
  // When the caller already has a transaction open, this method joins it and leaves commit and
  // rollback to the caller. It ends just the transaction it started itself.
  const bool propria = !conexao->InTransaction();
  try {
    if (propria) conexao->StartTransaction();
    // The check must come inside the transaction and before the insert: it locks the title's row,
    // so a second station waits here until the first has finished and then sees the number that
    // one left.
    if (!NumeroAindaDoTitulo()) {
      if (propria) conexao->Rollback();
      return false;
    }
    grava->ExecSQL();
    // A slip for a Serasa item keeps its typeable line on the item, so the title's own line is
    // left as it is.
    if (ID_SERASA_PEFIN_ITEM == 0) {
      auto linha = framework::ConsultaAvulsa("UPDATE NORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA\n"
                           " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO");
      linha->ParamByName("LINHA")->SetAsString(LinhaDigitavel);
      linha->ParamByName("TITULO")->SetAsFloat(CampoSelecao("SEQUENCIAL_TITULO_RECEBER")->AsFloat());
      linha->ExecSQL();
    }
    if (propria) conexao->Commit();
  } catch (...) {
    if (propria && conexao->InTransaction()) conexao->Rollback();
    throw;
  }
  return true;
}

// Locks the title's row until the transaction ends and compares its number with the one drawn. If
// the slip was drawn with "00123" and the row now holds "00124", the result is false and
// NumeroBoletoTitulo becomes "00124", which is the number OutraEstacao then reports. A missing
// title counts as ''.
bool TF_eDocImpressaoBoleto::NumeroAindaDoTitulo() {
  auto trava = framework::ConsultaAvulsa("SELECT NUMERO_TITULO_BANCO FROM NORVA_FIN.TITULO_RECEBER\n"
                       " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO FOR UPDATE");
  const double titulo = CampoSelecao("SEQUENCIAL_TITULO_RECEBER")->AsFloat();
  trava->ParamByName("TITULO")->SetAsFloat(titulo);
  trava->Open();
  const std::string atual = trava->IsEmpty() ? std::string() : trava->Fields(0)->AsString();
  if (atual != NumeroDesenhado) {
    NumeroBoletoTitulo = atual;
    return false;
  }
  return true;
}

// Asks just whether a row exists, without fetching the PDF or writing a file as carregarBoleto
// does.
bool TF_eDocImpressaoBoleto::ExisteBoletoGerado(double SequencialTitulo) {
  auto q = framework::ConsultaAvulsa("SELECT 1 FROM NORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO");
  q->ParamByName("TITULO")->SetAsFloat(SequencialTitulo);
  q->Open();
  return !q->IsEmpty();
}

// Writes the newest stored slip to a folder of its own and returns its path. '' covers no row, a
// write that failed and an exception on the way; GerarBoleto treats these alike and makes a slip.
// SYSDATE counts whole seconds, so the id settles the order of slips stored within the same
// second.
std::string TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo) {
  auto q = framework::ConsultaAvulsa("SELECT NOME_ARQUIVO, BOLETO_IMPRESSO FROM NORVA_FIN.TITULO_RECEBER_BOLETO\n"
                   " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO\n"
                   " ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
  q->ParamByName("TITULO")->SetAsFloat(SequencialTitulo);
  q->Open();
  if (q->IsEmpty()) return "";
  try {
    std::string nome = NomeBase(q->FieldByName("NOME_ARQUIVO")->AsString());
    // Without a usable stored name, title 42 gets "Tit42" followed by the current date and time.
    if (nome.empty()) nome = "Tit" + Inteiro(SequencialTitulo) + FormatDateTime("ddmmyyyyhhnnss", Now()) + ".pdf";
    const std::string caminho = PastaPropria() + nome;
    return EscreveArquivoNovo(caminho, q->FieldByName("BOLETO_IMPRESSO")->AsBytes()) ? caminho : std::string();
  } catch (const std::exception&) {
    return "";
  }
}

// Opens or prints the stored slip of a single title outside a run. A missing slip, an exception
// and a failed shell call all come back as false.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) {
  try {
    const std::string caminho = carregarBoleto(SequencialTitulo);
    if (caminho.empty()) return false;
    return shell::Execute({Visualizar ? "open" : "print", caminho, false});
  } catch (const std::exception&) {
    return false;
  }
}

// Reads the issuing mode from the employee record of the current database user. Both sides are
// trimmed so that padding does not hide the match; no record gives '', which counts as a mode
// other than "V".
std::string TF_eDocImpressaoBoleto::LeModoEmissao() {
  auto q = framework::ConsultaAvulsa("SELECT MODO_EMISSAO_DOCUMENTO_EDOC FROM NORVA_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(:USUARIO)");
  q->ParamByName("USUARIO")->SetAsString(RetornaUsuarioOracle());
  q->Open();
  return q->IsEmpty() ? std::string() : q->Fields(0)->AsString();
}

// Merges the listed files in list order and opens or prints the result. An empty list is told to
// the user and counts as success, while any exception becomes false, which GerarBoleto turns into
// its failure text.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const TStringList& Boletos) {
  try {
    const std::string modo = LeModoEmissao();
    if (Boletos.Count() == 0) {
      MessageDlg("Nenhum Boleto a Ser Impresso!", mtInformation, {mbOK});
      return true;
    }
    std::string entrada;
    // The merge takes its inputs as one text separated by bars: "a.pdf" and "b.pdf" become
    // "a.pdf|b.pdf".
    for (int i = 0; i < Boletos.Count(); ++i) entrada += (i > 0 ? "|" : "") + Boletos[i];
    // "Merge.pdf" in this user's own folder, not in the shared temporary folder
    const std::string mesclado = shell::PrivateFolder("norva-boletos") + "Merge.pdf";
    shell::MergePdfs(entrada, mesclado);
    // Mode "V" opens the file even when printing was chosen; Imprimir at 0 opens it in every mode.
    if (modo == "V" || Imprimir == 0) return AbreArquivo(mesclado);
    return ImprimeArquivo(mesclado);
  } catch (const std::exception&) {
    return false;
  }
}
