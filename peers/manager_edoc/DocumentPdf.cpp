/*
 * Draws a document as a single PDF page with cairo and returns the bytes in a string. document_pdf
 * goes through the fields from top to bottom; the formatters for dates, amounts and registrations
 * give back a text they cannot read as it came, so unusual data still prints. Page holds the
 * vertical position, so the order of the calls is the order on paper. cairo passes its output to
 * append piece by piece, and the string is complete only once the surface is finished.
 */
#include "DocumentPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "peers/manager_edoc/Text.h"

namespace manager_edoc {

namespace {

// closure is the std::string whose address document_pdf gave to cairo; the pieces arrive in file
// order, so appending them is enough.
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

// Groups are counted from the left, and testing i first keeps a space off the front: a key of 44
// characters gives 11 groups of four.
std::string grouped_key(const std::string& key) {
  std::string r;
  for (size_t i = 0; i < key.size(); ++i) {
    if (i && i % 4 == 0) r += ' ';
    r += key[i];
  }
  return r;
}

// The emitter's UTC offset in minutes from an ISO time "yyyy-mm-ddThh:mm:ss-03:00"; false without one.
bool iso_offset(const std::string& iso, int& minutes) {
  // The sign must stand at index 19, right after the seconds, so a time with fractions of a second
  // or a closing "Z" counts as one without an offset.
  if (iso.size() < 25 || (iso[19] != '-' && iso[19] != '+')) return false;
  int h = 0, m = 0;
  if (std::sscanf(iso.c_str() + 20, "%2d:%2d", &h, &m) != 2) return false;
  // "-03:00" gives -(3 * 60 + 0) = -180.
  minutes = (iso[19] == '-' ? -1 : 1) * (h * 60 + m);
  return true;
}

// "yyyy-mm-ddThh:mm..." as "dd/mm/yyyy hh:mm", the time as the emitter wrote it; other texts as they are.
std::string br_date_time(const std::string& iso) {
  int y, mo, d, h, mi;
  if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d", &y, &mo, &d, &h, &mi) != 5) return iso;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", d, mo, y, h, mi);
  return buf;
}

// The server's "dd/mm/yyyy hh:mm:ss" (its own local time) as "dd/mm/yyyy hh:mm" at the emitter's
// offset when the emission time gives one.
std::string emitter_time(const std::string& server_local, const std::string& dh_emi) {
  std::chrono::system_clock::time_point t;
  int offset = 0;
  if (!text::parse_br(server_local, t)) return server_local;
  if (!iso_offset(dh_emi, offset)) return server_local.substr(0, 16);
  // t is an instant, so adding the offset and breaking the sum down as UTC gives the emitter's
  // wall clock whatever the server's own zone: 13:00 UTC with -180 minutes prints as 10:00.
  const std::time_t shifted = std::chrono::system_clock::to_time_t(t) + offset * 60;
  std::tm tm{};
  gmtime_r(&shifted, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min);
  return buf;
}

// "1234.5" as "1.234,50"; a text that is no amount as it is.
std::string br_amount(const std::string& value) {
  const std::string v = text::trim(value);
  const size_t dot = v.find('.');
  const bool negative = !v.empty() && v[0] == '-';
  // The length leaves out the sign: in "-12.5" the dot is at 3, so two characters are taken from
  // index 1.
  const std::string whole = v.substr(negative ? 1 : 0, dot == std::string::npos ? std::string::npos : dot - (negative ? 1 : 0));
  std::string cents = dot == std::string::npos ? "" : v.substr(dot + 1);
  // An empty whole part (".5") or more than two decimals ("1.234") returns the text untouched
  // instead of rounding it; "10" and "10." pass and become "10,00".
  if (whole.empty() || !text::all_digits(whole) || (!cents.empty() && !text::all_digits(cents)) || cents.size() > 2)
    return value;
  cents.resize(2, '0');
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A dot goes in wherever the digits still to come are a multiple of three: in "1234" that is
    // at i = 1, with three left.
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return (negative ? "-" : "") + grouped + "," + cents;
}

// A CNPJ as 99.999.999/9999-99, a CPF as 999.999.999-99; anything else as it is.
std::string br_registration(const std::string& digits) {
  if (!text::all_digits(digits)) return digits;
  if (digits.size() == 14)
    return digits.substr(0, 2) + "." + digits.substr(2, 3) + "." + digits.substr(5, 3) + "/" + digits.substr(8, 4) +
           "-" + digits.substr(12);
  if (digits.size() == 11)
    return digits.substr(0, 3) + "." + digits.substr(3, 3) + "." + digits.substr(6, 3) + "-" + digits.substr(9);
  return digits;
}

// A cursor over the page: y_ is the baseline of the next line, in points from the top. The cairo
// context is borrowed, so it must live as long as the Page is used.
class Page {
 public:
  explicit Page(cairo_t* cr) : cr_(cr) {}
  void line(const std::string& label, const std::string& value, double size = 11) {
    cairo_set_font_size(cr_, size);
    cairo_move_to(cr_, 50, y_);
    cairo_show_text(cr_, (label.empty() ? value : label + ": " + value).c_str());
    // The step grows with the font: size 11 moves down 19.8 points, size 16 moves down 28.8.
    y_ += size * 1.8;
  }
  void rule() {
    // Drawn 8 points above the next baseline, in the gap the last line left; 545 mirrors the left
    // margin of 50 on a page 595 wide.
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
  const std::string cnpj = br_registration(d.cnpj);
  page.line("Emitente", d.emitente.empty() ? cnpj : d.emitente + " - CNPJ " + cnpj);
  page.line("Número", d.numero + "   Série: " + d.serie);
  if (!d.chave.empty()) page.line("Chave de acesso", grouped_key(d.chave));
  if (!d.idintegracao.empty()) page.line("Identificação de integração", d.idintegracao);
  page.line("Emissão", br_date_time(d.dh_emi));
  if (!d.destinatario.empty()) page.line("Destinatário", d.destinatario);
  if (!d.valor.empty()) page.line("Valor", "R$ " + br_amount(d.valor));
  page.rule();
  page.line("Protocolo de autorização", d.protocolo + "  " + emitter_time(d.dt_autorizacao, d.dh_emi));
  page.line("Situação", d.situacao + " - " + d.cstat + " " + d.motivo);
  // situacao holds one value, so at most one of these three banners is printed.
  if (d.situacao == "CANCELADA") page.line("", "CANCELADO - protocolo " + d.nprotcanc, 16);
  if (d.situacao == "ENCERRADA") page.line("", "ENCERRADO - protocolo " + d.nprotenc, 16);
  if (d.situacao == "REGISTRADA") page.line("", "EMITIDO EM CONTINGÊNCIA", 16);
  if (d.ambiente == "2") page.line("", "SEM VALOR FISCAL - EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO", 10);
  if (!free_text.empty()) page.line("", free_text, 16);

  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF into out, so a failure may show only after it, and the
  // status has to be read before the surface is destroyed.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  return out;
}

}  // namespace manager_edoc
