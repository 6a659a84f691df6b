#include "U_Notify.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/DBDatabase.h"
#include "db/Field.h"
#include "framework/C_Consultas.h"
#include "db/Query.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_RotinasGlobais.h"

TF_Notify* F_Notify = nullptr;

namespace {

void Aviso(const std::string& texto) { MessageDlg(texto, mtWarning, {mbOK}); }
void Erro(const std::string& texto) { MessageDlg(texto, mtError, {mbOK}); }

bool EmBranco(const Variant& v) { return Trim(VarToStr(v)).empty(); }

// The characters an address may not hold (the backslash among them).
const char* const kProibidos = "àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

std::vector<std::string> CodePoints(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string LeArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw Exception("Não foi possível ler o arquivo " + caminho);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool TEntidade::adicionarTag(std::unique_ptr<TTag> Tag) {
  ListaTags.push_back(std::move(Tag));
  return false;
}

bool TEntidade::adicionarTag(const Variant& variavel, const Variant& valor) {
  return adicionarTag(std::make_unique<TTag>(variavel, valor));
}

TF_Notify::TF_Notify(TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_Notify");
  SetCaption("Notificação");
  SetBounds(0, 0, 1016, 563);
}

bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
  for (const auto& a : listaAnexos)
    if (VarToStr(a->nomeArquivo) == VarToStr(anexo.nomeArquivo)) {
      Aviso("ATENÇÃO: O Arquivo \" " + VarToStr(anexo.nomeArquivo) + "\" já foi anexado. Por favor verifique.");
      return false;
    }
  auto copia = std::make_shared<TAnexo>(anexo);
  copia->idEntidade = Variant(idEntidade);
  listaAnexos.push_back(std::move(copia));
  return true;
}

void TF_Notify::removerAnexo(const std::string& arquivo) {
  std::erase_if(listaAnexos, [&](const std::shared_ptr<TAnexo>& a) { return VarToStr(a->nomeArquivo) == arquivo; });
}

std::string TF_Notify::TipoEmailProcesso(double idProcesso) {
  return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "";
}

std::string TF_Notify::TipoEmailGravacao(double idProcesso) {
  return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "PE";
}

bool TF_Notify::validarEmail(const std::string& email) {
  const std::vector<std::string> c = CodePoints(email);
  if (c.size() < 8) return false;
  size_t arrobas = 0, arroba = 0;
  bool ponto = false;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == "@") {
      ++arrobas;
      arroba = i;
    }
    ponto = ponto || c[i] == ".";
  }
  if (arrobas != 1 || !ponto) return false;
  for (const std::string& ponta : {c.front(), c.back()})
    if (ponta == "." || ponta == "@") return false;
  if (c[arroba - 1] == "." || c[arroba + 1] == ".") return false;
  const std::vector<std::string> proibidos = CodePoints(kProibidos);
  for (const std::string& x : c)
    for (const std::string& p : proibidos)
      if (x == p) return false;
  return true;
}

bool TF_Notify::validarListaDeEmail(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes) {
  for (const auto& n : pListaNotificacoes) {
    const std::string quem = VarToStr(n->chave) + " - " + VarToStr(n->nome) + "!";
    const std::pair<const Variant*, const char*> campos[] = {
        {&n->mensagem, "É Necessário Informar uma Mensagem para a Entidade: "},
        {&n->remetente, "É Necessário Informar o Remetente para a Entidade: "},
        {&n->assunto, "É Necessário Informar o Assunto para a Entidade: "},
        {&n->destinatario, "É Necessário informar o Email para a Entidade: "}};
    for (const auto& [valor, texto] : campos)
      if (EmBranco(*valor)) {
        Aviso(texto + quem);
        return false;
      }
    for (const std::string& email : QuebraTexto(Trim(VarToStr(n->destinatario)), ";"))
      if (!validarEmail(email)) {
        Aviso("Email Inválido para a Entidade: " + quem);
        return false;
      }
  }
  return true;
}

std::string TF_Notify::SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& ListaTags,
                                                 const std::string& mensagemOriginal) {
  std::string texto = mensagemOriginal;
  for (const auto& tag : ListaTags) {
    const std::string variavel = VarToStr(tag->variavel);
    if (!variavel.empty()) texto = StringReplace(texto, variavel, VarToStr(tag->valor), rfReplaceAll | rfIgnoreCase);
  }
  return texto;
}

int64_t TF_Notify::TamanhoArquivoBytes(const std::string& arquivo) {
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(arquivo, erro);
  return erro ? -1 : static_cast<int64_t>(tamanho);
}

std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& Caminho) {
  // the whole size: files above 2 GB are not cut to 32 bits
  const double bytes = static_cast<double>(TamanhoArquivoBytes(Caminho));
  if (bytes > 1073741824) return FormatFloat("#.## Gb", bytes / 1073741824);
  if (bytes > 1048576) return FormatFloat("#.## Mb", bytes / 1048576);
  if (bytes <= 1024) return FormatFloat("#.## bytes", bytes);
  return FormatFloat("#.## Kb", bytes / 1024);
}

void TF_Notify::gravarEmailsEntidade(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes,
                                     double idProcesso) {
  const std::string tipo = TipoEmailGravacao(idProcesso);
  for (const auto& n : pListaNotificacoes) {
    const std::string texto = StringReplace(VarToStr(n->destinatario) + ";", "\r\n", "", rfReplaceAll);
    for (const std::string& parte : QuebraTexto(texto, ";")) {
      const std::string email = Trim(parte);
      if (email.empty()) continue;
      try {
        auto existe = framework::ConsultaAvulsa(
            "SELECT 1 FROM NORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND NVL(TIPO_MAIL, 'PE') = :TIPO_MAIL\n"
            "   AND UPPER(EMAIL) = UPPER(:EMAIL)");
        existe->ParamByName("ID_ENTIDADE")->SetAsString(VarToStr(n->chave));
        existe->ParamByName("TIPO_MAIL")->SetAsString(tipo);
        existe->ParamByName("EMAIL")->SetAsString(email);
        existe->Open();
        if (!existe->IsEmpty()) continue;
        auto insere = framework::ConsultaAvulsa(
            "INSERT INTO NORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)\n"
            "VALUES (NORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, LOWER(:EMAIL))");
        insere->ParamByName("ID_ENTIDADE")->SetAsString(VarToStr(n->chave));
        insere->ParamByName("TIPO_MAIL")->SetAsString(tipo);
        insere->ParamByName("EMAIL")->SetAsString(email);
        insere->ExecSQL();
        TDatabase* banco = DataModule_Library->Database1;
        if (banco->InTransaction()) banco->Commit();
      } catch (const std::exception&) {
        // an address that cannot be saved does not stop the notice
      }
    }
  }
}

bool TF_Notify::notificar(const std::vector<std::unique_ptr<TNotificacoes>>& pListaNotificacoes) {
  bool tentou = false, falhou = false;
  const std::string usuario = Trim(RetornaUsuarioOracle());
  for (const auto& n : pListaNotificacoes) {
    const double id = RetornaSequence("NORVA.SQ_NOTIFICACAO");
    const std::string entidade = n->Entidade ? VarToStr(n->Entidade->idEntidade) : std::string();
    std::vector<std::shared_ptr<TAnexo>> anexos;
    std::string nomes;
    for (const auto& a : n->ListaAnexos) {
      const std::string dono = VarToStr(a->idEntidade);
      if (dono.empty() || dono == "0" || dono == entidade) {
        anexos.push_back(a);
        nomes += (nomes.empty() ? "" : "; ") + VarToStr(a->nomeArquivo);
      }
    }
    static const std::vector<std::unique_ptr<TTag>> semTags;
    const auto& tags = n->Entidade ? n->Entidade->ListaTags : semTags;
    for (const auto& tag : tags)
      if (VarToStr(tag->variavel) == "<LISTA_ANEXO>") {
        tag->valor = Variant(nomes);
        break;
      }
    tentou = true;
    try {
      auto q = framework::ConsultaAvulsa(
          "BEGIN\n"
          "  INSERT INTO NORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,\n"
          "    REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
          "  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, :USUARIO_CRIACAO, 'E', :REMETENTE, :DESTINATARIO,\n"
          "    :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA);\n"
          "  COMMIT;\n"
          "END;");
      q->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
      q->ParamByName("ID_PROCESSO_NOTIFICACAO")->SetValue(n->idProcesso);
      q->ParamByName("USUARIO_CRIACAO")->SetAsString(usuario);
      q->ParamByName("REMETENTE")->SetAsString(VarToStr(n->remetente));
      q->ParamByName("DESTINATARIO")->SetAsString(VarToStr(n->destinatario));
      q->ParamByName("ASSUNTO")->SetAsString(SubstituiVariavelMensagem(tags, VarToStr(n->assunto)));
      q->ParamByName("MENSAGEM")->SetAsString(SubstituiVariavelMensagem(tags, VarToStr(n->mensagem)));
      q->ParamByName("TABELA")->SetAsString(VarToStr(n->tabela));
      q->ParamByName("CHAVE")->SetAsString(VarToStr(n->chave));
      q->ParamByName("CODIGO_EMPRESA")->SetValue(n->codigoEmpresa);
      q->ExecSQL();
    } catch (const std::exception& e) {
      falhou = true;
      Erro(std::string("Erro ao gerar Notificação. Erro: ") + e.what());
      continue;
    }
    for (const auto& a : anexos) {
      try {
        auto q = framework::ConsultaAvulsa(
            "INSERT INTO NORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
            "VALUES (NORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)");
        q->ParamByName("ID_NOTIFICACAO")->SetAsFloat(id);
        q->ParamByName("ANEXO")->SetAsBlob(LeArquivo(a->caminhoArquivo));
        q->ParamByName("NOME_ARQUIVO")->SetAsString(VarToStr(a->nomeArquivo));
        q->ExecSQL();
      } catch (const std::exception& e) {
        falhou = true;
        Erro(std::string("Erro ao gerar Anexo Notificação. Erro: ") + e.what());
      }
    }
  }
  return tentou && !falhou;
}
