// NORVA_NFE.DESCRICAO_SITUACAO and DESCRICAO_FORMA_EMISSAO (the screens' texts of a document's
// situation code and emission-type code), NORVA_NFE.PKG_NOTA_FISCAL (the emission form of an
// invoice being sent, denial, cancellation, the carrier rule and the typeable slip line) and
// NORVA_PDV.DATAVIGENCIANOTATECNICA (the date from which a technical note is in force).
#include "oracle/Database.h"
#include "Packages.h"

namespace oracle::packages {

namespace {

const char* SituationText(const std::string& code) {
  if (code == "D") return "Digitação";
  if (code == "P") return "Processamento";
  if (code == "A") return "Autorizada";
  if (code == "C") return "Cancelada";
  if (code == "G") return "Denegada";
  if (code == "E") return "Encerrada";
  if (code == "R") return "Resolver";
  return nullptr;
}

const char* EmissionText(double code) {
  switch (static_cast<int>(code)) {
    case 1: return "Normal";
    case 2: return "Contingência";
    case 4: return "EPEC";
    case 5: return "FS-DA";
    case 6: return "SVC-AN";
    case 7: return "SVC-RS";
    case 8: return "SVC-SP";
    default: return nullptr;
  }
}

// The access key with its emission-type digit (position 35) set to `forma` and its check digit
// computed again; other texts come back as they are.
std::string KeyWithForm(const std::string& key, const std::string& forma) {
  if (!AccessKeyShape(key) || forma.size() != 1 || forma[0] < '0' || forma[0] > '9') return key;
  std::string k = key.substr(0, 43);
  k[34] = forma[0];
  return k + static_cast<char>('0' + AccessKeyCheckDigit(k));
}

void RequireInvoice(RoutineCall& c) {
  std::vector<Bind> id = {{"ID", c.Arg(0)}};
  auto exists = c.session.Execute("SELECT 1 FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID", id);
  if (!exists || !exists->Next()) RaiseApplicationError(20010, "Nota fiscal " + c.Text(0) + " não encontrada.");
}

}  // namespace

void RegisterPkgNfe() {
  auto& r = Routines::Instance();
  // (codigo_tecnico, empresa, modelo, versao, ambiente): the most specific row of
  // NORVA_PDV.NOTA_TECNICA_VIGENCIA (the company's own, then the environment's), null when none.
  // The environment is a letter, 'P' or 'H'; the codes 1 and 2 stand for them.
  r.Add({"NORVA_PDV.DATAVIGENCIANOTATECNICA", true, 5, 5, {}, [](RoutineCall& c) {
           std::string ambiente = c.Text(4);
           if (ambiente == "1") ambiente = "P";
           if (ambiente == "2") ambiente = "H";
           std::vector<Bind> binds = {{"CODIGO", c.Arg(0)}, {"EMPRESA", c.Arg(1)}, {"MODELO", c.Arg(2)},
                                      {"VERSAO", c.Arg(3)}, {"AMBIENTE", Value::FromText(ambiente)}};
           auto cur = c.session.Execute(
               "SELECT DATA_VIGENCIA FROM NORVA_PDV.NOTA_TECNICA_VIGENCIA "
               " WHERE CODIGO_TECNICO = :CODIGO AND MODELO_DOCUMENTO = :MODELO AND VERSAO = :VERSAO "
               "   AND (CODIGO_EMPRESA IS NULL OR CODIGO_EMPRESA = :EMPRESA) "
               "   AND (AMBIENTE IS NULL OR AMBIENTE = :AMBIENTE) "
               " ORDER BY NVL2(CODIGO_EMPRESA, 0, 1), NVL2(AMBIENTE, 0, 1)",
               binds);
           return cur && cur->Next() ? cur->Get(0) : Value::Null();
         }});
  r.Add({"NORVA_NFE.DESCRICAO_SITUACAO", true, 1, 1, {}, [](RoutineCall& c) {
           const char* s = SituationText(c.Text(0));
           return s ? Value::FromText(s) : Value::Null();
         }});
  r.Add({"NORVA_NFE.DESCRICAO_FORMA_EMISSAO", true, 1, 1, {}, [](RoutineCall& c) {
           if (c.Arg(0).IsNull()) return Value::Null();
           const char* s = EmissionText(c.Number(0));
           return s ? Value::FromText(s) : Value::Null();
         }});
  // (p_id_nota, p_forma_emissao, p_justificativa): the invoice's emission type, and for a
  // contingency type the reason and the moment it began.
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO", false, 3, 3, {}, [](RoutineCall& c) {
           if (c.Arg(1).IsNull() || !EmissionText(c.Number(1)))
             RaiseApplicationError(20011, "Forma de emissão inválida: " + c.Text(1) + ".");
           RequireInvoice(c);
           const bool normal = c.Number(1) == 1;
           std::vector<Bind> binds = {{"FORMA", Value::FromText(c.Text(1))},
                                      {"JUSTIFICATIVA", normal ? Value::Null() : c.Arg(2)},
                                      {"NORMAL", Value::FromInteger(normal ? 1 : 0)},
                                      {"ID", c.Arg(0)}};
           c.session.Execute(
               "UPDATE NORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :FORMA, "
               "JUSTIFICATIVA_CONTINGENCIA = :JUSTIFICATIVA, "
               "DATA_CONTINGENCIA = DECODE(:NORMAL, 1, NULL, SYSDATE) WHERE ID_NOTA_FISCAL = :ID",
               binds);
           // the key carries the emission type: it follows the form
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           auto key = c.session.Execute("SELECT CHAVE_ACESSO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID", id);
           if (key && key->Next() && !key->Get(0).IsNull()) {
             std::vector<Bind> update = {{"CHAVE", Value::FromText(KeyWithForm(key->Get(0).text, c.Text(1)))},
                                         {"ID", c.Arg(0)}};
             c.session.Execute("UPDATE NORVA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :CHAVE WHERE ID_NOTA_FISCAL = :ID",
                               update);
           }
           return Value::Null();
         }});
  // (p_id_nota): the invoice denied by the authority.
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE", false, 1, 1, {}, [](RoutineCall& c) {
           RequireInvoice(c);
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           c.session.Execute("UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :ID", id);
           return Value::Null();
         }});
  // (p_id_nota_fiscal, p_reimprime_nota, p_justificativa, p_data_cancelamento,
  //  p_motivo_cancelamento, p_id_recepcao_fisica, p_sequencia_pedido_destino): the invoice's
  // business effects cancelled, inside the caller's transaction. A given-up sale ('D') takes the
  // goods back through a closed physical reception of the invoice's own outgoing note; a new
  // billing ('N') needs every expedited box of the invoice's order moved to the destination order
  // (which may live at the master database). The dialog's answer is kept on the invoice.
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE", false, 1, 7, {}, [](RoutineCall& c) {
           RequireInvoice(c);
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           const Value& reimprime = c.Arg(1);
           if (!reimprime.IsNull() && c.Text(1) != "0" && c.Text(1) != "1")
             RaiseApplicationError(20030, "Indicador de reimpressão inválido: " + c.Text(1) + ".");
           const std::string motivo = c.Text(4);
           if (!motivo.empty() && motivo != "D" && motivo != "N")
             RaiseApplicationError(20031, "Motivo de cancelamento inválido: " + motivo + ".");
           auto nota = c.session.Execute(
               "SELECT N.NUMERO_DOCUMENTO, N.CODIGO_EMPRESA, "
               "(SELECT MAX(S.SEQUENCIAL_PEDIDO) FROM NORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) "
               "FROM NORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID",
               id);
           nota->Next();
           const std::string numero = nota->Get(0).text;
           const Value empresa = nota->Get(1), pedido = nota->Get(2);
           auto informado = [&](size_t i) { return !c.Arg(i).IsNull() && c.Number(i) >= 1; };
           // a reception belongs to a given-up sale, a destination to a new billing
           const bool comRecepcao = motivo != "N" && informado(5);
           const bool comDestino = motivo != "D" && informado(6);
           if (comRecepcao) {
             std::vector<Bind> b = {{"RECEPCAO", c.Arg(5)}, {"EMPRESA", empresa}, {"ID", c.Arg(0)}};
             auto r = c.session.Execute(
                 "SELECT 1 FROM NORVA_VEN.RECEPCAO_PRODUTO R, NORVA_MAT.NOTA_SAIDA S "
                 " WHERE R.ID_RECEPCAO_PRODUTO = :RECEPCAO AND R.TIPO_RECEPCAO = 'N' "
                 "   AND R.DATA_ENCERRAMENTO IS NOT NULL AND R.CODIGO_EMPRESA = :EMPRESA "
                 "   AND S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND S.ID_NOTA_FISCAL = :ID",
                 b);
             if (!r || !r->Next())
               RaiseApplicationError(20032, "A Recepção Física " + c.Text(5) +
                                                " não é uma recepção encerrada das mercadorias da Nota Fiscal " + numero +
                                                ".");
           }
           if (comDestino) {
             if (!pedido.IsNull() && c.Number(6) == pedido.number)
               RaiseApplicationError(20033, "O Pedido de Destino " + c.Text(6) +
                                                " é o próprio pedido da Nota Fiscal " + numero + ".");
             std::vector<Bind> b = {{"PEDIDO", pedido}};
             auto caixas = c.session.Execute(
                 "SELECT COUNT(*) FROM NORVA_VEN.ITEM_PEDIDO I, NORVA_VEN.ITEM_PEDIDO_LOTE L "
                 " WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO",
                 b);
             if (caixas && caixas->Next() && caixas->Get(0).number > 0)
               RaiseApplicationError(20034, "Restaram itens da expedição do pedido " + pedido.text +
                                                " da Nota Fiscal " + numero + " para transferir ao Pedido de Destino " +
                                                c.Text(6) + ".");
           }
           auto usuario = c.state.find("PKG_NORVA.USUARIO");
           std::vector<Bind> binds = {
               {"JUSTIFICATIVA", c.Arg(2)},
               {"DATA", c.Arg(3)},
               {"MOTIVO", motivo.empty() ? Value::Null() : Value::FromText(motivo)},
               {"RECEPCAO", comRecepcao ? c.Arg(5) : Value::Null()},
               {"DESTINO", comDestino ? c.Arg(6) : Value::Null()},
               {"REIMPRIME", reimprime},
               {"USUARIO", usuario == c.state.end() ? Value::Null() : usuario->second},
               {"ID", c.Arg(0)}};
           c.session.Execute(
               "UPDATE NORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C', "
               "JUSTIFICATIVA_CANCELAMENTO = NVL(:JUSTIFICATIVA, JUSTIFICATIVA_CANCELAMENTO), "
               "DATA_CANCELAMENTO = NVL(:DATA, SYSDATE), MOTIVO_CANCELAMENTO = :MOTIVO, "
               "ID_RECEPCAO_CANCELAMENTO = :RECEPCAO, PEDIDO_DESTINO_CANCELAMENTO = :DESTINO, "
               "REIMPRIME_CANCELAMENTO = :REIMPRIME, USUARIO_CANCELAMENTO = NVL(:USUARIO, USER) "
               "WHERE ID_NOTA_FISCAL = :ID",
               binds);
           return Value::Null();
         }});
  // (p_id_nota): a freight paid by the issuer or the recipient (modalities 0 and 1) needs a carrier.
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA", false, 1, 1, {}, [](RoutineCall& c) {
           RequireInvoice(c);
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           auto q = c.session.Execute(
               "SELECT NUMERO_DOCUMENTO FROM NORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID "
               "AND MODALIDADE_FRETE IN (0, 1) AND SEQUENCIAL_TRANSPORTADORA IS NULL",
               id);
           if (q && q->Next())
             RaiseApplicationError(20012, "Nota fiscal " + q->Get(0).text +
                                              ": a modalidade do frete exige a transportadora.");
           return Value::Null();
         }});
  // (p_id_nota): the typeable line of the invoice's slip: that of the first of its receivables (by
  // due date) whose stored slip gave one; null when none has.
  r.Add({"NORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA", true, 1, 1, {}, [](RoutineCall& c) {
           std::vector<Bind> id = {{"ID", c.Arg(0)}};
           auto q = c.session.Execute(
               "SELECT TR.LINHA_DIGITAVEL_BOLETO FROM NORVA_MAT.NOTA_SAIDA NS, NORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, "
               "NORVA_FIN.TITULO_RECEBER TR WHERE NS.ID_NOTA_FISCAL = :ID "
               "AND R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA "
               "AND TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER AND TR.LINHA_DIGITAVEL_BOLETO IS NOT NULL "
               "ORDER BY TR.DATA_VENCIMENTO, TR.SEQUENCIAL_TITULO_RECEBER",
               id);
           if (q && q->Next()) return q->Get(0);
           return Value::Null();
         }});
}

}  // namespace oracle::packages
