#pragma once
// Text utilities: digits only, padding and trimming, zero padding to 15 digits, decimal-comma
// numbers, date-time parts, SHA-1 with its hexadecimal form, the 6-bit encoder, the technical
// responsible's hash, the module's own
// file name and deleting a stretch of text. No database, no user interface.
#include <array>
#include <cstdint>
#include <string>

#include "rtl/SysUtils.h"

struct TPartesDataHora {
  Word Ano = 0;
  Word Mes = 0;
  Word Dia = 0;
  Word Hora = 0;
  Word Minuto = 0;
  Word Segundo = 0;
  Word Milissegundo = 0;
};

using TSHA1Digest = std::array<std::uint8_t, 20>;

std::string SomenteNumeros(const std::string& Texto);
// A CNPJ or CPF without its mask: its digits and the upper-case letters of an alphanumeric CNPJ
// ("12.ABC.345/01DE-35" -> "12ABC34501DE35").
std::string SemMascaraCNPJ(const std::string& Texto);
std::string CompletaEsquerda(const std::string& Texto, int Tamanho);
std::string RemoveBrancos(const std::string& Texto);
std::string RemoveBrancosDireita(const std::string& Texto);
std::string RemoveBrancosEsquerda(const std::string& Texto);
std::string RepeteCaractere(Char Caractere, int Quantidade);
std::string ZerosEsquerda15(const std::string& Texto);
std::string TrocaCaractere(const std::string& Texto, Char De, Char Para);
double TextoParaFloat(const std::string& Texto, double Padrao);
void DecodificaDataHora(TPartesDataHora& Partes, TDateTime Valor);
void CalculaSHA1(const std::string& Texto, TSHA1Digest& Digest);
std::string DigestParaHex(const TSHA1Digest& Digest);
std::string Codifica64(const std::string& Texto);
// The technical responsible's hash of an NF-e, CT-e or MDF-e: Base64 (with padding) of the SHA-1
// digest of the responsible's secret code (CSRT) followed by the document's access key; 28
// characters.
std::string CalculaHashCSRT(const std::string& CSRT, const std::string& ChaveAcesso);
std::string NomeArquivoModulo();
std::string RemoveTrecho(const std::string& Texto, int Posicao, int Quantidade);
