#pragma once
// The server packages of the NORVA schemas, one registration function per package file.
// A later package adds its file here and one line to RegisterServerPackages.
#include <cstdint>
#include <string>
#include <string_view>

#include "oracle/Routines.h"

namespace oracle::packages {

void RegisterPkgNorva();
void RegisterPkgErro();
void RegisterNorvaFunctions();  // SET_NLS_PARAMETERS, PERMISSAO_EMPRESA, SO_NUMERO, NORVA_MAT.CNPJ,
                                // NORVA_FIS.CHAVE_ACESSO
void RegisterPkgInconsistenciaContabil();
void RegisterPkgRpl();
void RegisterPkgMdfe();  // NORVA_FIS.PKG_MDFE, PKG_CTE.DESCRICAO_SITUACAO_TELAS, NORVA_FRO.DESCRICAO_EQUIPAMENTO
void RegisterPkgNfe();   // NORVA_NFE.DESCRICAO_SITUACAO, DESCRICAO_FORMA_EMISSAO, PKG_NOTA_FISCAL,
                         // NORVA_PDV.DATAVIGENCIANOTATECNICA
void RegisterPkgCte();   // NORVA_FIS.PKG_CTE.CANCELAR_CTE
void RegisterPkgItemPedidoLote();  // NORVA_VEN.PKG_ITEM_PEDIDO_LOTE, NORVA_MAT.COMPOSICAO_VIRTUAL
void RegisterPkgNfse();  // NORVA.EXTENSO, NORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS
void RegisterPkgComprovanteRetencaoIva();  // NORVA.EXTENSO_ESPANHOL, PKG_COMPROVANTE_RETENCAO_IVA
void RegisterPkgGeracaoNfe();      // PKG_NOTA_FISCAL.GERAR_NFE, PKG_ITEM_NOTA.GERAR_ITEM_NFE
void RegisterPkgPedido();  // NORVA_VEN.PKG_PEDIDO: the card pre-authorisation of an order
void RegisterPkgBoleto();  // PKG_TITULO_RECEBER.GERANOSSONUMERO, VALOR_ABERTO, VALOR_ATUALIZADO, PARCELA,
                           // PKG_REMESSA.FORMATA_CODIGO_CEDENTE, RETIRA_ESPACOS, FORMATA_CNPJ
void RegisterPkgPdv();     // the functions of NORVA_PDV
void RegisterPkgSupplierPay();     // NORVA_VEN.PKG_SUPPLIER_PAY (a stand-in recording its calls)
void RegisterPkgDesfaturamento();  // PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO, PKG_CTE.DESFATURAR_CTE(_ROMANEIO)

// One row of an accounting inconsistency, kept in the session until GRAVA_INCONSISTENCIA writes it.
struct AccountingInconsistency {
  Value company, date, key, kind, document, description;
};
void AddAccountingInconsistency(RoutineCall& call, const AccountingInconsistency& row);
bool ReplicationMode(const std::map<std::string, Value>& state);

// The decimal digits of a text, in order ("12.345.678/0001-90" -> "12345678000190"), as
// NORVA.SO_NUMERO gives them.
std::string Digits(std::string_view text);
// A CNPJ or CPF without its punctuation: its digits and, in an alphanumeric CNPJ, its upper-case
// letters ("12.ABC.345/01DE-35" -> "12ABC34501DE35").
std::string CnpjCharacters(std::string_view text);
// A valid CNPJ: twelve digits or upper-case letters and two check digits, modulo 11 with weights 2
// to 9 from the right over each character's code minus 48 (a digit counts as itself).
bool ValidCnpj(std::string_view text);
// The check digit of an access key's first 43 characters, modulo 11 with weights 2 to 9 from the
// right over each character's code minus 48 (a rest of 0 or 1 gives 0).
int AccessKeyCheckDigit(std::string_view first43);
// 44 characters: digits, with digits or upper-case letters in the emitter's CNPJ (positions 7 to 20).
bool AccessKeyShape(std::string_view key);
// The 44 characters of an NF-e, CT-e or MDF-e access key: cUF, AAMM of the issue, the emitter's
// CNPJ (or CPF) in 14 characters, model, series, number, emission type, numeric code and the
// check digit.
std::string AccessKey(int uf, int year, int month, std::string_view cnpj, int model, int64_t serie, int64_t numero,
                      int formaEmissao, int64_t codigoNumerico);

}  // namespace oracle::packages
