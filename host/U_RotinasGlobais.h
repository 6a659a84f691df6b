#pragma once
// The global routines every screen and service of the module calls: small database questions,
// checks against server functions, selection lists, SQL text switches, files and the shell, the
// text scrambler and the homologation check of bank-slip accounts.
#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

#include <memory>

class TDataSet;
class TQuery;
class TStringList;
class TPicture;
class TWinControl;
class TcxGrid;

// ---- the current screen ------------------------------------------------------------------
// Kept by the form bases: the name of the screen last shown, whether a form was created, whether
// the last created one is a list screen.
extern std::string NomeTelaAtual;
extern bool FormularioCriado;
extern bool FormularioLista;

// ---- database routines (each on a query of its own over the module's database) -------------
// Next value of the sequence; any failure but a lost connection raises
// "Sequence <name> não existe!".
double RetornaSequence(const std::string& NomeSequence);
TDateTime RetornaDataServidor();
std::string RetornaUsuarioOracle();
Variant RetornaEmpresa();
std::string RetornaNomeEmpresa(double CodigoEmpresa);  // "<Todas>" for 0 or less
// The current company's logo, owned by the caller; none when there is none or on any failure.
std::unique_ptr<TPicture> RetornaLogotipoEmpresa();
std::string RetornaRamoAtividade(double CodigoEmpresa);
std::string RetornaNomeInstalacao();
// `Coluna`, and the names given to BuscaCampo, are SQL text written by the calling code.
Variant RetornaConfiguracao(const std::string& Coluna);
Variant BuscaCampo(const std::string& Tabela, const std::string& Campo, const std::string& Chave,
                   const std::string& Criterio, const Variant& Valor);
int RetornaEntidadeAtiva(double IdEntidade);
bool ValidaCNPJ(const std::string& CNPJ);
std::string TraduzMensagem(const std::string& Mensagem);
// Warns and aborts silently when the user may not bill a CT-e.
void VerificaPermissaoFaturarCTe();
bool RecursoIntegracaoCadastrado(const std::string& NomeApi, const std::string& NomeRecurso);
// Whether the current record of a cached-updates query really differs from what was read.
bool RegistroModificado(TDataSet* Query);
// Makes an edit control editable (white) or read-only (menu colour); only the edit classes
// themselves, never their heirs.
void Ativa_Desativa_Campo(TWinControl* Controle, bool Ativar);
void Ativa_Desativa_Controle(TWinControl* Controle, bool Ativar);

// ---- selection lists and SQL text switches -------------------------------------------------
void LimpaClausulaIn(int Chave);
// The column follows the value's type; other types raise "Tipo de dado inválido!".
void InsereClausulaIn(int Chave, const Variant& Dados);
void AtivaCriteriosSQL(TQuery* Query, const std::vector<std::string>& Criterios, bool Ativar);
// The switching of AtivaCriteriosSQL on a statement text: returns the text with every block of
// each named criterion switched on (Ativar) or off.
std::string AtivaCriteriosTexto(const std::string& SQL, const std::vector<std::string>& Criterios,
                                bool Ativar);
std::string SubstituiTexto(const std::string& Texto, const std::string& Procura,
                           const std::string& Substituto);
std::string JuntaLinhas(const std::string& Texto);
std::vector<std::string> QuebraTexto(const std::string& Texto, const std::string& Delimitador);

// ---- files and the shell -------------------------------------------------------------------
// The routines that need Windows itself raise "... is not available on this platform".
std::string RetornaPastaTemporaria();  // ends in '/'
std::string MesclaPDFs(const TStringList& Arquivos, const std::string& NomeArquivo);
bool AbreArquivo(const std::string& Arquivo);
bool ImprimeArquivo(const std::string& Arquivo);
bool ExecutaComoAdministrador(const std::string& Programa, const std::string& Parametros);
void RegistraDll(const std::string& CaminhoRegsvr32, const std::string& Arquivo, bool Registrar,
                 bool MostrarMensagem);
std::string RetornaPastaSistema();
std::string RetornaPastaEspecial(int Pasta);
std::string RetornaPastaDadosComuns();
std::string RetornaCaminhoRegsvr32();
void InstalaDllsPDF(bool MostrarMensagem);
bool VerificaDll(const std::string& Arquivo);
// The save dialog of the grid export; "" when cancelled or when overwriting is declined.
std::string PerguntaArquivoExportacao();
// Asks for a file name and exports every row of the grid's view (.xlsx or .xls).
void ExportaGridExcel(TcxGrid* Grid);
std::string RemoveCaracteresInvalidos(const std::string& Texto);

// ---- text scrambler and bank-slip homologation ---------------------------------------------
// Modo "E" scrambles, "D" unscrambles; any other value gives "".
std::string CriptografaTexto(const std::string& Modo, const std::string& Texto,
                             const std::string& Chave);
// True when slips of the account and collection species are homologated; else warns.
bool VerificaHomologacaoConta(const std::string& Conta, double SequencialContaCorrente,
                              double IdEspecieCobranca);

// ---- other routines --------------------------------------------------------------------------
std::string RetornaNomeMes(Byte Mes);
Variant IIf(const Variant& Condicao, const Variant& SeVerdadeiro, const Variant& SeFalso);
bool VerificaDireitoTela(const std::string& Acao, const std::string& NomeTela);
