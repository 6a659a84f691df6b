// The TX2 text of one CT-e: the header in its layout branch, the eleven sections in their order,
// the taker's billing e-mail line, the stored copy of the text; and the pre-send check of its
// vehicles and ICMS groups.
#include "framework/C_Componentes.h"
#include "host/U_FuncoesTexto.h"
#include "host/U_RotinasGlobais.h"
#include "U_eDoc_CTe.h"
#include "U_eDoc_CTeTX2SQL.h"

namespace {

using edoc::tx2cte::CampoCabecalho;

const char* Valor(const CampoCabecalho& c, int ramo) {
  const char* v = c.v200;
  if (ramo >= 300 && c.v300) v = c.v300;
  if (ramo >= 400 && c.v400) v = c.v400;
  else if (ramo >= 400 && c.v300) v = c.v300;
  return v;
}

std::string Ramo(int ramo, const char* condicao) {
  std::string sql = "SELECT ";
  for (const CampoCabecalho& c : edoc::tx2cte::kCabecalho) sql += std::string(Valor(c, ramo)) + " " + c.alias + ",\n       ";
  return sql +
         "C.ID_CTE\n  FROM NORVA_FIS.V_CTE C, NORVA_NFE.PARAMETROS P\n WHERE P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
         "   AND C.ID_CTE = :ID_CTE AND " +
         condicao;
}

// The header statement: one branch per layout, columns alike.
std::string SqlCabecalho() {
  using namespace edoc::tx2cte;
  return Ramo(200, kRamo200) + "\nUNION ALL\n" + Ramo(300, kRamo300) + "\nUNION ALL\n" + Ramo(400, kRamo400);
}

struct Fecha {
  TQuery* q;
  ~Fecha() { q->Close(); }
};

void Abre(TQuery* q, int id) {
  q->Close();
  q->ParamByName("ID_CTE")->SetAsInteger(id);
  q->Open();
}

}  // namespace

void TeDoc_CTe::CriaConsultasTX2CTe() {
  using namespace edoc::tx2cte;
  TeDoc_CTe* f = this;
  f->Q_TagsCTe = framework::CriaConsulta(f, "Q_TagsCTe", SqlCabecalho());
  f->Q_TagsCTeVeiculos = framework::CriaConsulta(f, "Q_TagsCTeVeiculos", kTagsVeiculos);
  f->Q_TagsCTeDocumentosNF = framework::CriaConsulta(f, "Q_TagsCTeDocumentosNF", kDocumentosNF);
  f->Q_TagsCTeOutros = framework::CriaConsulta(f, "Q_TagsCTeOutros", kDocumentosOutros);
  f->Q_TagsCTeComp = framework::CriaConsulta(f, "Q_TagsCTeComp", kComponentes);
  f->Q_TagsCTeCarga = framework::CriaConsulta(f, "Q_TagsCTeCarga", kCarga);
  f->Q_TagsCTeSeguro = framework::CriaConsulta(f, "Q_TagsCTeSeguro", kSeguro);
  f->Q_TagsCTeChavesAnteriores = framework::CriaConsulta(f, "Q_TagsCTeChavesAnteriores",
                                       std::string(kChavesAnteriores) + "NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4)\n ORDER BY 2");
  f->Q_TagsCTeMultimodal = framework::CriaConsulta(
      f, "Q_TagsCTeMultimodal",
      "SELECT chCTe_1410 ChCTeMultimodal_1415, ID_CTE FROM (" + std::string(kChavesAnteriores) + "C.TIPO_SERVICO = 4)");
  f->Q_TagsCTeEmitenteAnterior = framework::CriaConsulta(f, "Q_TagsCTeEmitenteAnterior", kEmitenteAnterior);
  f->Q_TagsCTeComplemento = framework::CriaConsulta(f, "Q_TagsCTeComplemento", kComplementos);
  f->Q_TagsCTeComplementoComp = framework::CriaConsulta(f, "Q_TagsCTeComplementoComp", kComponentesComplemento);
  f->Q_TagsCTeValePedagio = framework::CriaConsulta(f, "Q_TagsCTeValePedagio", kValePedagio);
  f->Q_TagsCTeVeiculo = framework::CriaConsulta(f, "Q_TagsCTeVeiculo", kVeiculos);
  f->Q_TagsCTeMotorista = framework::CriaConsulta(f, "Q_TagsCTeMotorista", kMotoristas);
}

void TeDoc_CTe::gerarTX2CTe(TCTe& rec) {
  TStringList lista;
  const int id = rec.id_cte;
  if (!Nucleo->Q_Parametros->Active()) Nucleo->Q_Parametros->Open();
  Q_TagsCTe->Close();
  Q_TagsCTe->ParamByName("hashCSRT")->SetAsString("");
  Abre(Q_TagsCTe, id);
  {
    Fecha f{Q_TagsCTe};
    const std::string identificacao = Q_TagsCTe->IsEmpty() ? std::string() : Q_TagsCTe->FieldByName("id_3")->AsString();
    rec.chave_acesso = Trim(Nucleo->extrairChaveAcesso(identificacao, "CTe"));
    // the hash is the CT-e's own key's, known once the header is read
    const std::string hash = Nucleo->hashCSRT(rec.chave_acesso);
    if (!hash.empty()) {
      Q_TagsCTe->Close();
      Q_TagsCTe->ParamByName("hashCSRT")->SetAsString(hash);
      Abre(Q_TagsCTe, id);
    }
    lista.Add("incluirCTe");
    Nucleo->incluirCamposTX2(&lista, Q_TagsCTe);
    lista.Add("salvarCTe");
  }

  // 1: transported invoices, their section named by the model.
  Abre(Q_TagsCTeDocumentosNF, id);
  {
    Fecha f{Q_TagsCTeDocumentosNF};
    for (; !Q_TagsCTeDocumentosNF->Eof(); Q_TagsCTeDocumentosNF->Next()) {
      const std::string nome = Q_TagsCTeDocumentosNF->FieldByName("mod_605")->IsNull() ? "InfNFe" : "InfNF";
      lista.Add("incluir" + nome);
      Nucleo->incluirCamposTX2(&lista, Q_TagsCTeDocumentosNF);
      lista.Add("salvar" + nome);
    }
  }
  const struct {
    TQuery* q;
    const char* nome;
  } simples[] = {{Q_TagsCTeOutros, "InfOutros"}, {Q_TagsCTeComp, "Comp"}, {Q_TagsCTeCarga, "infQ"},
                 {Q_TagsCTeSeguro, "seg"}};
  for (const auto& s : simples) {
    Abre(s.q, id);
    Nucleo->incluirSecaoTX2(&lista, s.q, std::string("incluir") + s.nome, std::string("salvar") + s.nome);
  }

  // 6: the previous documents' emitter, once, holding one group per previous key.
  Abre(Q_TagsCTeChavesAnteriores, id);
  {
    Fecha f{Q_TagsCTeChavesAnteriores};
    if (!Q_TagsCTeChavesAnteriores->IsEmpty()) {
      Q_TagsCTeEmitenteAnterior->Close();
      Q_TagsCTeEmitenteAnterior->ParamByName("CHAVE_ANTERIOR")
          ->SetAsString(Q_TagsCTeChavesAnteriores->FieldByName("chCTe_1410")->AsString());
      Abre(Q_TagsCTeEmitenteAnterior, id);
      Fecha e{Q_TagsCTeEmitenteAnterior};
      if (!Q_TagsCTeEmitenteAnterior->IsEmpty()) {
        lista.Add("incluiremiDocAnt");
        Nucleo->incluirCamposTX2(&lista, Q_TagsCTeEmitenteAnterior);
        for (; !Q_TagsCTeChavesAnteriores->Eof(); Q_TagsCTeChavesAnteriores->Next()) {
          lista.Add("incluiridDocAntEle");
          Nucleo->incluirCamposTX2(&lista, Q_TagsCTeChavesAnteriores);
          lista.Add("salvaridDocAntEle");
        }
        lista.Add("salvaremiDocAnt");
      }
    }
  }
  // 7: the multimodal service's keys.
  Abre(Q_TagsCTeMultimodal, id);
  Nucleo->incluirSecaoTX2(&lista, Q_TagsCTeMultimodal, "incluirinfCTeMultimodal", "salvarinfCTeMultimodal");

  // 8: complements, each followed by its components.
  Abre(Q_TagsCTeComplemento, id);
  {
    Fecha f{Q_TagsCTeComplemento};
    for (; !Q_TagsCTeComplemento->Eof(); Q_TagsCTeComplemento->Next()) {
      lista.Add("incluirinfCTeComp");
      Nucleo->incluirCamposTX2(&lista, Q_TagsCTeComplemento);
      lista.Add("salvarinfCTeComp");
      const Variant complemento = Q_TagsCTeComplemento->FieldByName("ID_CTE_COMPLEMENTO")->Value();
      if (VarIsNull(complemento) || complemento.AsDouble() <= 0) continue;
      Q_TagsCTeComplementoComp->Close();
      Q_TagsCTeComplementoComp->ParamByName("ID_CTE_COMPLEMENTO")->SetValue(complemento);
      Nucleo->incluirSecaoTX2(&lista, Q_TagsCTeComplementoComp, "incluircompComp", "salvarcompComp");
    }
  }
  Abre(Q_TagsCTeValePedagio, id);
  Nucleo->incluirSecaoTX2(&lista, Q_TagsCTeValePedagio, "incluirvalePed", "salvarvalePed");

  // 10 and 11: vehicles and drivers, as groups of their own or as remarks, by the layout.
  for (TQuery* q : {Q_TagsCTeVeiculo, Q_TagsCTeMotorista}) {
    const std::string proprio = q == Q_TagsCTeVeiculo ? "veic" : "moto";
    Abre(q, id);
    Fecha f{q};
    for (; !q->Eof(); q->Next()) {
      const std::string nome = q->FieldByName("xCampo_89")->IsNull() ? proprio : "ObsCont";
      lista.Add("incluir" + nome);
      Nucleo->incluirCamposTX2(&lista, q);
      lista.Add("salvar" + nome);
    }
  }

  rec.CTe.clear();
  for (int i = 0; i < lista.Count(); ++i) rec.CTe.push_back(lista.Strings(i));
  incluirEmailDestinatarioCTe(rec);
  gravarTX2CTe(rec);
}

void TeDoc_CTe::gravarTX2CTe(const TCTe& rec) {
  try {
    std::string texto;
    for (const std::string& l : rec.CTe) texto += l + "\r\n";
    auto q = framework::ConsultaAvulsa("UPDATE NORVA_FIS.CTE SET ARQUIVO_TX2 = :TX2 WHERE ID_CTE = :ID_CTE");
    q->ParamByName("TX2")->SetAsString(texto);
    q->ParamByName("ID_CTE")->SetAsInteger(rec.id_cte);
    q->ExecSQL();
  } catch (const std::exception&) {
    // the stored text is a copy; the send goes on without it
  }
}

void TeDoc_CTe::incluirEmailDestinatarioCTe(TCTe& rec) {
  auto q = framework::ConsultaAvulsa(
      "SELECT C.TOMADOR_PAPEL,\n"
      "       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_ID_ENTIDADE, 1, C.EXPEDIDOR_ID_ENTIDADE, 2, C.RECEBEDOR_ID_ENTIDADE,\n"
      "              3, C.DESTINATARIO_ID_ENTIDADE, C.TOMADOR_ID_ENTIDADE) ID_ENTIDADE,\n"
      "       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_NOME, 1, C.EXPEDIDOR_NOME, 2, C.RECEBEDOR_NOME,\n"
      "              3, C.DESTINATARIO_NOME, C.TOMADOR_NOME) NOME\n"
      "  FROM NORVA_FIS.V_CTE C WHERE C.ID_CTE = :ID_CTE");
  q->ParamByName("ID_CTE")->SetAsInteger(rec.id_cte);
  q->Open();
  std::string lista;
  if (!q->IsEmpty()) {
    auto emails = framework::ConsultaAvulsa(
        "SELECT EMAIL FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = 'FA'\n"
        " ORDER BY ID_ENTIDADE_EMAIL");
    emails->ParamByName("ID_ENTIDADE")->SetValue(q->FieldByName("ID_ENTIDADE")->Value());
    emails->Open();
    for (; !emails->Eof(); emails->Next()) {
      const std::string e = Trim(emails->Fields(0)->AsString());
      if (!e.empty()) lista += (lista.empty() ? "" : ",") + e;
    }
    if (lista.empty()) {
      static const char* const rotulos[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", "Tomador"};
      const int papel = q->FieldByName("TOMADOR_PAPEL")->IsNull() ? 4 : q->FieldByName("TOMADOR_PAPEL")->AsInteger();
      const std::string rotulo = rotulos[papel >= 0 && papel <= 4 ? papel : 4];
      Nucleo->exibirLog("Email não enviado ao " + rotulo, clRed);
      Nucleo->exibirLog("Cadastre um e-mail do tipo Faturamento na aba E-mail do cadastro da entidade.", clRed);
      Nucleo->exibirLog(rotulo + ": " + q->FieldByName("ID_ENTIDADE")->AsString() + " - " + q->FieldByName("NOME")->AsString(),
                clRed);
    }
  }
  rec.CTe.push_back("emaildestinatario=" + lista);
}

// ---- the pre-send check ----------------------------------------------------------------------

bool TeDoc_CTe::validarUF(const std::string& UF) {
  static const std::string estados = "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO";
  if (UF.empty()) return true;
  const size_t p = estados.find(AnsiUpperCase(UF));
  return p != std::string::npos && p % 2 == 0;
}

bool TeDoc_CTe::validarTagsCTe(const std::string& ChaveAcesso, double IdCTe) {
  bool valida = true;
  auto erro = [&](const std::string& texto) {
    if (valida) Nucleo->exibirLog("", clRed);
    valida = false;
    Nucleo->exibirLog("ERRO TAG CTe " + ChaveAcesso + texto, clRed);
  };
  Abre(Q_TagsCTeVeiculos, static_cast<int>(IdCTe));
  {
    Fecha f{Q_TagsCTeVeiculos};
    if (Q_TagsCTeVeiculos->IsEmpty())
      Nucleo->exibirLog("ERRO CTE: " + ChaveAcesso + ". É necessário informar um veículo.", clBlack);
    for (; !Q_TagsCTeVeiculos->Eof(); Q_TagsCTeVeiculos->Next()) {
      const std::string placa = Q_TagsCTeVeiculos->FieldByName("placa_334")->AsString();
      if (Q_TagsCTeVeiculos->FieldByName("capKG_336")->AsString().size() > 6)
        erro(".O campo Capacidade (KG) do Veículo " + placa + " ultrapassou 6 caracteres.");
      if (!validarUF(Q_TagsCTeVeiculos->FieldByName("uf_342")->AsString()))
        erro(".O campo UF Placa do Veículo " + placa + " está incorreto.");
      if (!validarUF(Q_TagsCTeVeiculos->FieldByName("UF_349")->AsString()))
        erro(".O campo UF do Proprietário do Veículo " + placa + " está incorreto.");
    }
  }
  Q_TagsCTe->Close();
  Q_TagsCTe->ParamByName("hashCSRT")->SetAsString("");
  Abre(Q_TagsCTe, static_cast<int>(IdCTe));
  Fecha f{Q_TagsCTe};
  auto vazio = [this](const char* campo) { return Trim(Q_TagsCTe->FieldByName(campo)->AsString()).empty(); };
  const std::string base = ".O campo Base de Cálculo ICMS deverá ser preenchido.";
  const std::string aliquota = ".O campo Alíquota ICMS deverá ser preenchido.";
  const std::string valor = ".O campo Valor Imposto ICMS deverá ser preenchido.";
  if (Q_TagsCTe->IsEmpty()) return valida;
  if (!Q_TagsCTe->FieldByName("cst_609")->IsNull()) {
    if (vazio("vBC_610")) erro(base);
    if (vazio("pICMS_611")) erro(aliquota);
    if (vazio("vICMS_612")) erro(valor);
  }
  if (!Q_TagsCTe->FieldByName("cst_613")->IsNull()) {
    if (vazio("pRedBC_614") || Q_TagsCTe->FieldByName("pRedBC_614")->AsString() == "0.00")
      erro(".O campo Alíquota Redução ICMS deverá ser preenchido.");
    if (vazio("vBC_615")) erro(base);
    if (vazio("pICMS_616")) erro(aliquota);
    if (vazio("vICMS_617")) erro(valor);
  }
  if (!Q_TagsCTe->FieldByName("cst_619")->IsNull()) {
    if (vazio("vBCSTRet_620")) erro(base);
    if (vazio("vICMSSTRet_621")) erro(aliquota);
    if (vazio("pICMSSTRet_622")) erro(valor);
  }
  return valida;
}

void TeDoc_CTe::incluirEmailDestinatarioCTe(int id_cte, std::vector<std::string>& CTe) {
  // The billing addresses of the entity the CT-e names as its taker; an entity without any gives
  // one row without an address.
  std::string sql = "SELECT P.ENTIDADE, E.ID_ENTIDADE, E.NOME, M.EMAIL, M.ID_ENTIDADE_EMAIL\n  FROM (";
  const char* papeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
  const char* palavras[] = {"Remetente", "Expedidor", "Recebedor", "Destinatario", "Tomador"};
  for (int i = 0; i < 5; ++i)
    sql += std::string(i ? "\n        UNION ALL " : "") + "SELECT '" + palavras[i] + "' ENTIDADE, C." + papeis[i] +
           "_ID_ENTIDADE ID_ENTIDADE FROM NORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE AND NVL(C.TOMADOR_PAPEL, 0) = " +
           std::to_string(i);
  sql += ") P, NORVA_VEN.ENTIDADE E, NORVA_VEN.ENTIDADE_EMAIL M\n"
         " WHERE E.ID_ENTIDADE = P.ID_ENTIDADE AND M.ID_ENTIDADE (+) = E.ID_ENTIDADE AND M.TIPO_MAIL (+) = 'FA'\n"
         " ORDER BY M.ID_ENTIDADE_EMAIL";
  auto q = framework::ConsultaAvulsa(sql);
  q->ParamByName("ID_CTE")->SetAsInteger(id_cte);
  q->Open();
  std::string lista;
  for (; !q->Eof(); q->Next()) {
    const std::string email = Trim(JuntaLinhas(q->FieldByName("EMAIL")->AsString()));
    if (!email.empty()) {
      lista = lista.empty() ? email : Trim(lista) + "," + email;
      continue;
    }
    const std::string entidade = q->FieldByName("ENTIDADE")->AsString();
    Nucleo->exibirLog("Email não enviado ao " + entidade, clRed);
    Nucleo->exibirLog("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"", clRed);
    Nucleo->exibirLog(entidade + ": " + q->FieldByName("ID_ENTIDADE")->AsString() + " - " + q->FieldByName("NOME")->AsString(),
              clRed);
  }
  CTe.push_back("emaildestinatario=" + lista);
}
