#include "DocumentPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <stdexcept>

namespace manager_edoc {

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

const char* title(const Document& d) {
  switch (d.kind) {
    case Kind::MDFe: return "DAMDFE - Documento Auxiliar do Manifesto Eletrônico de Documentos Fiscais";
    case Kind::CTe: return "DACTE - Documento Auxiliar do Conhecimento de Transporte Eletrônico";
    case Kind::NFCe: return "DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica";
    case Kind::NFSe: return "NFS-e - Nota Fiscal de Serviços Eletrônica";
    default: return "DANFE - Documento Auxiliar da Nota Fiscal Eletrônica";
  }
}

std::string grouped_key(const std::string& key) {
  std::string r;
  for (size_t i = 0; i < key.size(); ++i) {
    if (i && i % 4 == 0) r += ' ';
    r += key[i];
  }
  return r;
}

class Page {
 public:
  explicit Page(cairo_t* cr) : cr_(cr) {}
  void line(const std::string& label, const std::string& value, double size = 11) {
    cairo_set_font_size(cr_, size);
    cairo_move_to(cr_, 50, y_);
    cairo_show_text(cr_, (label.empty() ? value : label + ": " + value).c_str());
    y_ += size * 1.8;
  }
  void rule() {
    cairo_move_to(cr_, 50, y_ - 8);
    cairo_line_to(cr_, 545, y_ - 8);
    cairo_set_line_width(cr_, 0.8);
    cairo_stroke(cr_);
    y_ += 6;
  }

 private:
  cairo_t* cr_;
  double y_ = 60;
};

}  // namespace

std::string document_pdf(const Document& d, const std::string& free_text) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0, 0, 0);

  Page page(cr);
  page.line("", title(d), 12);
  page.rule();
  page.line("Emitente", d.emitente.empty() ? d.cnpj : d.emitente + " - CNPJ " + d.cnpj);
  page.line("Número", d.numero + "   Série: " + d.serie);
  if (!d.chave.empty()) page.line("Chave de acesso", grouped_key(d.chave));
  if (!d.idintegracao.empty()) page.line("Identificação de integração", d.idintegracao);
  page.line("Emissão", d.dh_emi);
  if (!d.destinatario.empty()) page.line("Destinatário", d.destinatario);
  if (!d.valor.empty()) page.line("Valor", d.valor);
  page.rule();
  page.line("Protocolo de autorização", d.protocolo + "  " + d.dt_autorizacao);
  page.line("Situação", d.situacao + " - " + d.cstat + " " + d.motivo);
  if (d.situacao == "CANCELADA") page.line("", "CANCELADO - protocolo " + d.nprotcanc, 16);
  if (d.situacao == "ENCERRADA") page.line("", "ENCERRADO - protocolo " + d.nprotenc, 16);
  if (d.situacao == "REGISTRADA") page.line("", "EMITIDO EM CONTINGÊNCIA", 16);
  if (d.ambiente == "2") page.line("", "SEM VALOR FISCAL - EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO", 10);
  if (!free_text.empty()) page.line("", free_text, 16);

  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  return out;
}

}  // namespace manager_edoc
