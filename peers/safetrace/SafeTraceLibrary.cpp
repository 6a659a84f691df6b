// DLLSafeTrace.dll: the traceability service's library as this machine has it. Its one entry point
// envioXML posts a traceability XML to the service address with Basic authentication and hands back
// the service's answer. Texts cross the entry point in Windows-1252; the post is UTF-8. It refuses
// an address that is not on this machine.
#include <cctype>
#include <curl/curl.h>
#include <iconv.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

namespace {

// An unknown charset pair makes iconv_open fail, and the text then comes back unconverted. The
// buffer of four bytes per input byte plus 16 leaves room for growth: "é", one byte in
// Windows-1252, gets 20 bytes and uses 2 of them in UTF-8.
std::string Converte(const std::string& texto, const char* de, const char* para) {
  iconv_t cd = iconv_open(para, de);
  if (cd == reinterpret_cast<iconv_t>(-1)) return texto;
  std::string saida(texto.size() * 4 + 16, '\0');
  char* entrada = const_cast<char*>(texto.data());
  size_t restam = texto.size();
  char* destino = saida.data();
  size_t livre = saida.size();
  while (restam > 0) {
    if (iconv(cd, &entrada, &restam, &destino, &livre) == static_cast<size_t>(-1)) {
      if (livre == 0) break;
      // iconv has already moved past what it could convert, so entrada stands on the byte that
      // stopped it. Skipping that byte guarantees that the loop advances.
      ++entrada, --restam;  // a byte the target cannot hold
      *destino++ = '?', --livre;
    }
  }
  iconv_close(cd);
  // livre counts the bytes left unused, so the difference is what was written: 20 - 18 = 2 for
  // "é".
  saida.resize(saida.size() - livre);
  return saida;
}

// Every address the host resolves to is a loopback one.
bool NestaMaquina(const std::string& host) {
  addrinfo dica{};
  dica.ai_family = AF_UNSPEC;
  addrinfo* lista = nullptr;
  // A host that is empty or does not resolve counts as outside this machine, so Envia refuses it
  // before any connection.
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &dica, &lista) != 0) return false;
  bool todos = lista != nullptr;
  for (addrinfo* a = lista; a; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      todos = todos && (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    } else if (a->ai_family == AF_INET6) {
      todos = todos && IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
    } else {
      todos = false;
    }
  }
  freeaddrinfo(lista);
  return todos;
}

// libcurl may call this several times for one answer, so it appends. Returning any count other
// than the one received would make libcurl abort the transfer.
size_t Recebe(char* dados, size_t tamanho, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * n);
  return tamanho * n;
}

// Checks the host first and posts only afterwards. Each failure comes back as a text beginning
// with "FALHA", never as an exception of its own, because the caller reads the outcome from the
// text.
std::string Envia(const std::string& url, const std::string& xml, const std::string& usuario, const std::string& senha) {
  CURLU* partes = curl_url();
  char* host = nullptr;
  const bool lido = curl_url_set(partes, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(partes, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  // The host is copied here because curl_free releases libcurl's string on the next line.
  std::string nome = lido && host ? host : "";
  curl_free(host);
  curl_url_cleanup(partes);
  // libcurl gives an IPv6 host in brackets, which getaddrinfo does not take: "[::1]" becomes
  // "::1".
  if (nome.size() > 2 && nome.front() == '[') nome = nome.substr(1, nome.size() - 2);
  if (!lido) return "FALHA: endereço do WebService inválido: " + url;
  if (!NestaMaquina(nome)) return "FALHA: endereço do WebService fora desta máquina: " + nome;

  CURL* c = curl_easy_init();
  if (!c) return "FALHA: comunicação indisponível";
  std::string resposta;
  curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: application/xml; charset=utf-8");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
  // libcurl keeps this pointer without copying the data, so xml must stay alive until
  // curl_easy_perform returns. The size is given separately and does not depend on a terminating
  // zero.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, xml.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(xml.size()));
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(c, CURLOPT_USERNAME, usuario.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, senha.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Recebe);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  // Keeps libcurl from using signals for its timeouts, which would disturb the process that loaded
  // this library and its other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode r = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // The header list is still in use during the transfer, so it can be freed only after
  // curl_easy_perform.
  curl_slist_free_all(cabecalhos);
  curl_easy_cleanup(c);
  if (r != CURLE_OK) return std::string("FALHA na comunicação com o WebService: ") + curl_easy_strerror(r);
  // the caller takes every answer without "FALHA" as accepted: an error status is a failure here
  std::string maiusculas = resposta;
  for (char& ch : maiusculas) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A 500 with the body "erro" becomes "FALHA: o WebService respondeu HTTP 500: erro", while a 500
  // whose body already says "Falha" in any case passes through unchanged.
  if ((status < 200 || status > 299) && maiusculas.find("FALHA") == std::string::npos)
    return "FALHA: o WebService respondeu HTTP " + std::to_string(status) + (resposta.empty() ? "" : ": " + resposta);
  return resposta;
}

// Holds the answer after envioXML returns. Being one per thread, it is not overwritten by calls on
// other threads.
thread_local std::string ultimaResposta;

}  // namespace

// The returned pointer belongs to the library: the caller must not free it and must copy the text
// before its next call on the same thread. Null arguments are read as empty texts.
extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* usuario, const char* senha) {
  auto utf8 = [](const char* t) { return Converte(t ? t : "", "WINDOWS-1252", "UTF-8"); };
  const std::string resposta = Envia(utf8(url), utf8(xml), utf8(usuario), utf8(senha));
  ultimaResposta = Converte(resposta, "UTF-8", "WINDOWS-1252//TRANSLIT");
  return ultimaResposta.c_str();
}
