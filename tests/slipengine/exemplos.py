#!/usr/bin/env python3
"""Worked slip examples, one row per bank rule, computed here from the written bank rules (not by
the engine): inputs, slip-number digit, free field, 44-digit code, typeable line and the five slip
boxes. Writes exemplos.tsv beside this script; the engine's tests read it.

    python3 tests/slipengine/exemplos.py
"""
import datetime
import os

ACCENTS = {"A": "ÀÁÂÃÄ", "C": "Ç", "E": "ÈÉÊË", "I": "ÌÍÎÏ", "N": "Ñ", "O": "ÒÓÔÕÖ", "U": "ÙÚÛÜ"}


def fold(ch):
    if " " <= ch <= "~" and ch != "?":
        return ch
    for plain, group in ACCENTS.items():
        if ch in group:
            return plain
    return " "


def fit(text, width, left=False, fill="0"):
    t = "".join(fold(c) for c in text.upper().strip())
    if len(t) >= width:
        return t[:width] if left else t[len(t) - width:]
    pad = fill * (width - len(t))
    return t + pad if left else pad + t


def z(text, width):
    return fit(text, width)


def digits(s):
    return [int(c) for c in s]


def mod10(s):
    total = 0
    for i, d in enumerate(reversed(digits(s))):
        p = d * (2 if i % 2 == 0 else 1)
        total += p // 10 + p % 10
    return 0 if total % 10 == 0 else 10 - total % 10


def rest11(s, base):
    total, w = 0, 2
    for d in reversed(digits(s)):
        total += d * w
        w = 2 if w == base else w + 1
    return total % 11


def mod11(s, base=9):
    r = rest11(s, base)
    return 0 if r in (0, 1) else 11 - r


def mod11alt(s, base=9):
    r = rest11(s, base)
    return {0: 1, 1: 0}.get(r, 11 - r)


def rest_p(s):
    r = rest11(s, 7)
    return "0" if r == 0 else "P" if r == 1 else str(11 - r)


def factor(due):
    days = (due - datetime.date(1997, 10, 7)).days
    return days if days <= 9999 else 1000 + (days - 1000) % 9000


def strip_zeros(s):
    for i, c in enumerate(s):
        if c == "-" or c in "123456789":
            return s[i:]
    return ""


def d021(k):
    d1 = mod10(k)
    while True:
        r = rest11(k + str(d1), 7)
        if r != 1:
            return f"{d1}{0 if r == 0 else 11 - r}"
        d1 = (d1 + 1) % 10


def yy(t):
    return t["data_documento"].strftime("%y")


# ---- slip-number digit and free field, bank by bank ----
def rule(t):
    b, nn, cart, ag, conta = t["banco"], t["nosso_numero"], t["carteira"], t["agencia"], t["conta"]
    ced, conv = t["cod_cedente"], t["convenio"]
    if b == "001":
        if len(conv) == 7:
            dv = mod11(z(nn, 17))
            free = "000000" + z(nn, 17) + z(cart, 2)
        else:
            dv = mod11(z(nn, 11))
            free = z(nn, 11) + z(ag, 4) + z(ced, 8) + z(cart, 2)
    elif b == "004":
        dv = mod11(z(nn, 7))
        free = z(ag, 4) + z(conta, 7) + z(t["dig_conta"], 1) + z(nn, 7) + str(dv) + z(cart, 2) + "000"
    elif b == "021":
        d1 = mod11(z(nn, 8))
        dv = f"{d1}{mod11(z(nn, 8) + str(d1), 10)}"
        key = z(nn, 8) + z((conta + t["dig_conta"])[:11], 11) + "4" + "021"
        free = key + d021(key)
    elif b == "033":
        if len(nn) > 7:
            dv = mod11(z(nn, 12))
            free = "9" + z(ced, 7) + z(nn, 12) + str(dv) + "0" + z(cart, 3)
        else:
            dv = mod11(z(nn, 7))
            free = "9" + z(ced, 7) + "00000" + z(nn, 7) + str(dv) + "0" + z(cart, 3)
    elif b == "104":
        n = z(nn, 17)
        dv = mod11(n)
        c = z(ced, 7) if t["cedente7"] else z(ced, 6) + z(t["dig_cedente"], 1)
        s = c + n[2:5] + n[0] + n[5:8] + n[1] + n[8:17]
        free = s + str(mod11(s))
    elif b in ("212", "224", "246", "604", "643", "707"):
        dv = mod10(z(ag, 4) + z(cart, 3) + z(nn, 10))
        free = z(ag, 4) + z(cart, 3) + z(conv, 7) + z(nn, 10) + str(dv)
    elif b == "237":
        corr = t["correspondente"]
        if corr == "320":
            dv = rest_p(z(cart, 2) + z(t["ag_correspondente"], 2) + z(nn, 9))
        elif corr == "422":
            dv = rest_p(z(cart, 2) + yy(t) + z(nn, 8) + str(mod11alt(z(nn, 8))))
        else:
            dv = rest_p(z(cart, 2) + z(nn, 11))
        n = yy(t) + z(nn, 8) + str(mod11alt(z(nn, 8))) if corr == "422" else z(nn, 11)
        a = z(ced, 7) if corr in ("229", "707") else z(conta, 7)
        free = z(ag, 4) + z(cart, 2) + n + a + "0"
    elif b in ("275", "356"):
        dv = mod10(z(nn, 15) + z(ag, 4) + z(conta, 7))
        if b == "275":
            free = z(ag, 4) + z(conta, 7) + z(t["dig_conta"], 1) + z(nn, 13)
        else:
            free = z(ag, 4) + z(conta, 7) + str(mod10(z(nn, 13) + z(ag, 4) + z(conta, 7))) + z(nn, 13)
    elif b in ("329", "457"):
        dv = rest_p(z(cart, 2) + z(nn, 11))
        free = z(ag, 4) + z(cart, 2) + z(nn, 11) + z(conta, 7) + "0"
    elif b == "341":
        dv = mod10(z(ag, 4) + z(conta, 5) + z(cart, 3) + z(nn, 8))
        free = z(cart, 3) + z(nn, 8) + str(dv) + z(ag, 4) + z(conta, 5) + str(mod10(z(ag, 4) + z(conta, 5))) + "000"
    elif b == "347":
        dv = mod11(z(cart, 2) + z(nn, 6))
        free = z(ag, 4) + z(ced, 7) + str(mod10(z(nn, 13) + z(ag, 4) + z(ced, 7))) + z(nn, 13)
    elif b == "399":
        if t["cobranca_registrada"] != 0:
            dv = mod11(z(nn, 10), 7)
            dc = t["dig_conta"]
            if t["correspondente"] == "637":
                part = z(conta, 6) + dc if len(dc) == 1 else z(conta, 5) + dc
            else:
                part = z(conta, 5) + z(dc, 2)
            free = z(nn, 10) + str(mod11(z(nn, 10), 7)) + z(ag, 4) + part + "001"
        else:
            dv = mod11(nn)
            free = z(ced, 7) + z(nn[:-3], 13) + z(t["data_juliana"], 4) + "2"
    elif b == "409":
        dv = mod11(z(nn, 10))
        free = ("04" + t["vencimento"].strftime("%y%m%d") + z(ag, 4) + z(t["dig_agencia"], 1) + z(nn, 10) + str(dv)
                + str(mod11("1" + z(nn, 10) + str(dv))))
    elif b == "422":
        dv = mod11alt(z(nn, 8))
        free = "7" + z(ag, 5) + z(conta, 8) + z(t["dig_cedente"], 1) + z(nn, 8) + str(dv) + "2"
    elif b == "453":
        s = z(ag, 4) + z(t["tipo_contrato"], 2) + z(t["num_contrato"], 7) + z(t["dig_contrato"], 1) + z(nn, 7)
        w = "019731973197319731973"
        m = sum(int(a) * int(b_) for a, b_ in zip(s, w)) % 10
        dv = 0 if m == 0 else 10 - m
        free = ("0" + z(ag, 3) + z(t["tipo_contrato"], 2) + z(t["num_contrato"], 7) + z(t["dig_contrato"], 1)
                + z(nn, 7) + str(dv) + "000")
    elif b == "479":
        dv = mod11(z(nn, 8))
        free = z(ced, 9) + z(nn, 14) + str(dv) + "8"
    elif b == "653":
        dv = mod10(z(nn, 8))
        free = "30000" + z(nn, 8) + z(t["cod_empresa"], 8) + "0000"
    elif b == "745":
        dv = mod11(z(nn, 11))
        free = "3" + z(cart, 3) + z(conv.strip(), 9) + z(nn, 11) + str(dv)
    elif b == "748":
        a = z(ced, 5) if z(ced, 5) != "00000" else z(conta, 5)
        dv = mod11(z(ag, 4) + z(t["posto"], 2) + a + z(nn, 8))
        s = ("1" if t["cobranca_registrada"] == 1 else "3") + z(cart, 1) + z(nn + str(dv), 9) + z(ag, 4) + z(t["posto"], 2) + a + "10"
        free = s + str(mod11(s))
    elif b == "756":
        s = z(ag, 4) + z(ced, 9) + z(t["dig_cedente"], 1) + z(nn, 7)
        total = sum(int(c) * (3, 1, 9, 7)[i % 4] for i, c in enumerate(s))
        r = total % 11
        dv = 11 - r if r > 1 else 0
        free = (z(cart, 1) + z(ag, 4) + z(cart, 2) + z(strip_zeros(ced), 6) + z(t["dig_cedente"], 1) + z(nn, 7)
                + str(dv) + fit(t["parcela"], 3, left=True, fill="0"))
    else:
        raise ValueError(b)
    return str(dv), free


# ---- the five boxes ----
ESPECIE_104 = {1: "AP", 2: "CH", 9: "DM", 10: "DMI", 11: "DR", 12: "DS", 13: "DSI", 14: "FAT", 15: "LC", 16: "ME",
               17: "NCC", 18: "NCE", 19: "NCI", 20: "NCR", 21: "ND", 22: "NP", 23: "NPR", 24: "NS", 26: "PC",
               27: "RC", 28: "TM", 29: "TS"}
ESPECIE_347 = {9: "01", 10: "01", 12: "08", 13: "08", 24: "03", 27: "05"}
DEFAULTS = ["ag?", "nn?", "cart?", "esp?", "uso?"]


def boxes(t, dv):
    b = t["banco"]
    ag, ced, nn, cart = t["agencia"], t["cod_cedente"], t["nosso_numero"], t["carteira"]
    dag, dced, uso = t["dig_agencia"], t["dig_cedente"], t["uso_banco"]
    box = dict(zip(("ag", "nn", "cart", "esp", "uso"), DEFAULTS))
    trimmed = uso.strip()
    n7 = max(7, len(ced))
    if b == "001":
        box.update(ag=f"{z(ag, 4)}-{dag}/{z(ced, 8)}-{dced}", nn=z(nn, 17 if len(t["convenio"]) == 7 else 11)
                   + (f"-{dv}" if t["imprimir_digito"] == 1 else ""), cart=z(cart, 2), esp="DM", uso=trimmed)
    elif b == "004":
        box.update(ag=f"{z(ag, 4)}-{dag}/{z(ced, 7)}-{dced}", nn=f"{z(nn, 7)}-{dv}", cart=z(cart, 2), esp="DM", uso=trimmed)
    elif b == "021":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 11)}-{dced}", nn=f"{z(nn, 8)}-{dv}", cart=z(cart, 2), esp="DM", uso=trimmed)
    elif b == "033":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 9 if len(ced) > 7 else 7)}", nn=f"{z(nn, 12 if len(nn) > 7 else 7)}-{dv}",
                   cart=z(cart, 3), esp="DM", uso=trimmed)
    elif b == "104":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 7 if t['cedente7'] else 6)}-{dced}", nn=f"{z(nn, 17)}-{dv}",
                   cart=fit(cart, 2, left=True, fill=" "), esp=ESPECIE_104.get(t["especie"], ""), uso=trimmed)
    elif b in ("212", "246"):
        box.update(ag=f"{z(ag, 5)}/{z(ced, 8)}{dced}", nn=f"{z(ag, 4)}{z(dag, 1)}/{z(cart, 3)}/{z(nn, 10)}-{dv}",
                   cart=z(cart, 3), esp="DM", uso=trimmed)
    elif b == "224":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 9)}{dced}", nn=f"{z(ag, 4)}/{z(cart, 3)}/{z(nn, 10)}-{dv}",
                   cart=z(cart, 3), esp="DM", uso=uso)
    elif b == "237":
        box.update(ag=f"{z(ag, 4)}-{dag}/{z(ced, n7)}-{dced}", esp="DM")
        corr = t["correspondente"]
        if corr == "" and t["regra_padrao"] == 1:
            box.update(nn=f"{z(cart, 3)}/{z(nn[:4], 4)}/{z(nn, 7)}-{dv}", cart=z(cart, 3))
            if trimmed:
                box["uso"] = z(uso, 7)
        elif corr == "422":
            box.update(nn=f"{z(cart, 2)}/{yy(t)}{z(nn, 8)}{mod11alt(nn)}-{dv}", cart=z(cart, 2),
                       uso=trimmed if trimmed else "CIP130")
        else:
            box.update(nn=f"{z(cart, 2)}/{z(nn, 11)}-{dv}", cart=z(cart, 2), uso=uso)
    elif b == "275":
        box.update(ag=f"{z(ag, 4)}/{z(t['conta'], 7)}-{t['dig_conta']}", nn=f"{z(nn, 15)}-{dv}", cart=z(cart, 1),
                   esp="", uso=trimmed)
    elif b == "329":
        box.update(ag=f"{z(ag, 4)}/{z(ced, n7)}-{dced}", nn=f"{z(nn[:11], 11)}-{dv}", cart=z(cart, 3), esp="DM")
        if trimmed:
            box["uso"] = z(uso, 7)
    elif b == "341":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 5)}-{dced}", nn=f"{z(cart, 3)}/{z(nn, 8)}-{dv}", cart=z(cart, 3),
                   esp="DM", uso=trimmed)
    elif b == "347":
        box.update(ag=f"{z(ag, 4)}.{z(ced, 7)}.{mod10(z(nn, 13) + z(ag, 4) + z(ced, 7))}", nn=z(nn, 13),
                   cart=fit(cart, 2, left=True, fill=" "), esp=ESPECIE_347.get(t["especie"], ""), uso=trimmed)
    elif b == "356":
        box.update(ag=f"{z(ag, 4)}/{z(t['conta'], 7)}-{mod10(z(nn, 7) + z(ag, 4) + z(t['conta'], 7))}", nn=z(nn, 7),
                   cart=z(cart, 2), esp="DM", uso=trimmed)
    elif b == "399":
        box["esp"] = ""
        if t["cobranca_registrada"] == 1:
            dc = t["dig_conta"]
            if t["correspondente"] == "637" and len(dc) == 1:
                box["ag"] = f"{z(ag, 4)}/{z(t['conta'], 6)}-{dc}"
            else:
                box["ag"] = f"{z(ag, 4)}/{z(t['conta'], 5)}-{z(dc, 2)}"
            box.update(nn=f"{z(nn, 10)}-{dv}", uso=trimmed)
    elif b == "409":
        box.update(ag=f"{fit(ag, 4, fill=' ')}-{z(dag, 1)}/{z(ced, 6)}-{z(dced, 1)}",
                   nn=f"1/{z(nn, 10)}{dv}/{mod11('1' + z(nn, 10) + dv)}", cart=fit(cart, 3, left=True, fill=" "),
                   esp="DM", uso=trimmed)
    elif b == "422":
        box.update(ag=f"{z(ag, 5)}/{z(ced, 8)}-{z(dced, 1)}", nn=f"{z(nn, 8)}-{dv}", cart=z(cart, 2), esp="DM",
                   uso=trimmed)
    elif b == "453":
        box.update(ag=f"{z(ag, 4)} {z(t['tipo_conta'], 2)}.{z(t['conta'], 7)}-{t['dig_conta']}", nn=f"{z(nn, 7)}-{dv}",
                   cart="CV", esp="DM", uso=z(uso, 10))
    elif b == "457":
        box.update(ag=f"{z(ag, 4)}-{dag}/{z(ced, n7)}-{dced}", nn=f"{z(cart, 2)}/{z(nn, 11)}-{dv}", cart=z(cart, 2),
                   esp="DM", uso=uso)
    elif b == "479":
        box.update(ag=f"{ag}/{ced}", nn=f"{fit(nn, 14, fill=' ')}-{dv}", cart=fit(cart, 3, left=True, fill=" "),
                   esp="DM", uso=trimmed)
    elif b == "604":
        box.update(ag=f"{z(ag, 4)}{z(dag, 1)}/{z(ced, 8)}{z(dced, 1)}",
                   nn=f"{z(ag, 4)}{z(dag, 1)}/{z(cart, 3)}/{z(nn, 10)}-{dv}", cart=z(cart, 3), esp="DM", uso=trimmed)
    elif b == "643":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 7)}", nn=f"{z(ag, 4)}/{z(cart, 3)}/{z(nn, 10)}{dv}", cart=z(cart, 3),
                   esp="DM", uso=uso)
    elif b == "653":
        box.update(ag=f"{z(ag, 4)}/{z(ced, 9)}-{dced}", nn=z(nn, 8), cart=z(cart, 3), esp="DM", uso=trimmed)
    elif b == "707":
        box.update(ag=f"{z(ag, 4)}-{dag}/{z(ced, 7)}-{dced}", nn=f"{z(ag, 4)}{dag}/{z(cart, 3)}/{z(nn, 10)}-{dv}",
                   cart=z(cart, 3), esp="DM", uso=uso)
    elif b == "745":
        box.update(ag=f"{z(ag, 4)}/{z(t['convenio'].strip(), 9)}", nn=f"{z(nn, 10)}-{dv}", uso=trimmed)
        if t["especie"] == 9:
            box["esp"] = "DM"
        elif t["especie"] == 10:
            box["esp"] = "DMI"
    elif b == "748":
        box.update(ag=f"{z(ag, 4)}.{t['posto']}.{z(ced, 5)}", nn=f"{z(nn[0:2], 2)}/{z(nn[2:8], 6)}-{dv}",
                   cart=z(cart, 3), esp="DM")
        if trimmed:
            box["uso"] = z(uso, 7)
    elif b == "756":
        box.update(ag=f"{z(ag, 4)}/{z(strip_zeros(ced), 6)}{dced}",
                   nn=z(nn, 7) + (f"-{dv}" if t["imprimir_digito"] == 1 else ""), cart=z(cart, 1), esp="DM",
                   uso=trimmed)
    return [box[k] for k in ("ag", "nn", "cart", "esp", "uso")]


def code_and_line(t, free):
    cents = round(t["valor"] * 100)
    body = t["banco"] + "9" + f"{factor(t['vencimento']):04d}" + f"{cents:010d}" + free
    assert len(body) == 43, (t["banco"], body)
    k = mod11(body)
    k = 1 if k == 0 else k
    code = body[:4] + str(k) + body[4:]
    f1 = code[0:4] + code[19:24]
    f1 += str(mod10(f1))
    f2 = code[24:34]
    f2 += str(mod10(f2))
    f3 = code[34:44]
    f3 += str(mod10(f3))
    line = f"{f1[:5]}.{f1[5:]} {f2[:5]}.{f2[5:]} {f3[:5]}.{f3[5:]} {code[4]} {code[5:19]}"
    return code, line


BASE = dict(agencia="1234", dig_agencia="5", posto="", conta="12345", dig_conta="6", correspondente="",
            ag_correspondente="", tipo_conta="", tipo_contrato="", num_contrato="", dig_contrato="", uso_banco="",
            imprimir_digito=0, regra_padrao=0, convenio="", cod_cedente="", dig_cedente="", cod_empresa="",
            cedente7=False, carteira="", nosso_numero="", parcela="", data_juliana="", cobranca_registrada=1,
            especie=9, data_documento=datetime.date(2024, 12, 20), vencimento=datetime.date(2025, 1, 20),
            valor=1234.56)

D = datetime.date
EXAMPLES = [
    ("001 convênio de 7", dict(banco="001", agencia="3073", dig_agencia="0", convenio="1234567", cod_cedente="00012345",
                               dig_cedente="1", carteira="18", nosso_numero="12345670000000123", imprimir_digito=1,
                               vencimento=D(2025, 3, 10), valor=350.00, uso_banco=" USO ")),
    ("001 convênio de 6", dict(banco="001", agencia="3073", dig_agencia="0", convenio="123456", cod_cedente="12345678",
                               dig_cedente="9", carteira="18", nosso_numero="12345000077", imprimir_digito=0,
                               vencimento=D(2024, 11, 30), valor=99.90)),
    ("004", dict(banco="004", agencia="0021", dig_agencia="3", conta="0012345", dig_conta="7", cod_cedente="1234567",
                 dig_cedente="2", carteira="21", nosso_numero="0000456", vencimento=D(2025, 6, 1), valor=1500.75)),
    ("021", dict(banco="021", agencia="0123", conta="1234567890", dig_conta="1", cod_cedente="12345678901",
                 dig_cedente="4", carteira="11", nosso_numero="12345678", vencimento=D(2025, 2, 21), valor=10.00)),
    ("021 primeiro dígito da chave acertado", dict(banco="021", agencia="0123", conta="1234567890", dig_conta="1",
                                                   cod_cedente="12345678901", dig_cedente="4", carteira="11",
                                                   nosso_numero="10", vencimento=D(2025, 2, 23), valor=10.00)),
    ("033 nosso número longo", dict(banco="033", agencia="4321", cod_cedente="1234567", carteira="101",
                                    nosso_numero="000001234567", vencimento=D(2025, 2, 22), valor=2500.00)),
    ("033 nosso número curto", dict(banco="033", agencia="4321", cod_cedente="001234567", carteira="102",
                                    nosso_numero="7654321", vencimento=D(2026, 1, 15), valor=0.01)),
    ("104 cedente de 6 e dígito", dict(banco="104", agencia="1234", cod_cedente="123456", dig_cedente="7",
                                       carteira="RG", nosso_numero="14000000000000123", especie=12,
                                       vencimento=D(2025, 4, 30), valor=780.40)),
    ("104 cedente de 7", dict(banco="104", agencia="0987", cod_cedente="1234567", dig_cedente="0", cedente7=True,
                              carteira="SR", nosso_numero="24000000000012345", especie=3,
                              vencimento=D(2025, 5, 5), valor=45.00, uso_banco="  CAIXA ")),
    ("212", dict(banco="212", agencia="0001", dig_agencia="9", convenio="7654321", cod_cedente="12345678",
                 dig_cedente="3", carteira="110", nosso_numero="0000012345", vencimento=D(2025, 3, 3), valor=100.00)),
    ("224", dict(banco="224", agencia="0001", convenio="1111111", cod_cedente="123456789", dig_cedente="1",
                 carteira="112", nosso_numero="0000054321", vencimento=D(2025, 3, 4), valor=200.00, uso_banco=" x ")),
    ("237 sem correspondente", dict(banco="237", agencia="3381", dig_agencia="2", conta="0012345", cod_cedente="12345",
                                    dig_cedente="6", carteira="9", nosso_numero="1", vencimento=D(2025, 7, 7),
                                    valor=321.09, uso_banco=" B ")),
    ("237 dígito P", dict(banco="237", agencia="3381", dig_agencia="2", conta="0012345", cod_cedente="12345",
                          dig_cedente="6", carteira="9", nosso_numero="2", vencimento=D(2025, 7, 7), valor=321.09)),
    ("237 regra padrão", dict(banco="237", agencia="3381", dig_agencia="2", conta="0012345", cod_cedente="1234567",
                              dig_cedente="6", carteira="9", nosso_numero="12345678901", regra_padrao=1,
                              vencimento=D(2025, 7, 8), valor=1000.00, uso_banco="12")),
    ("237 correspondente 229", dict(banco="237", agencia="0001", dig_agencia="0", conta="7777777", cod_cedente="2290001",
                                    dig_cedente="5", correspondente="229", carteira="09", nosso_numero="00000000042",
                                    vencimento=D(2025, 8, 1), valor=12.34)),
    ("237 correspondente 320", dict(banco="237", agencia="0002", dig_agencia="1", conta="0054321", cod_cedente="1",
                                    dig_cedente="0", correspondente="320", ag_correspondente="45", carteira="09",
                                    nosso_numero="000000777", vencimento=D(2025, 8, 2), valor=56.78)),
    ("237 correspondente 422", dict(banco="237", agencia="0003", dig_agencia="7", conta="0011111", cod_cedente="1",
                                    dig_cedente="0", correspondente="422", carteira="09", nosso_numero="12345678",
                                    data_documento=D(2024, 12, 31), vencimento=D(2025, 1, 10), valor=90.00)),
    ("246", dict(banco="246", agencia="0010", dig_agencia="4", convenio="0000123", cod_cedente="87654321",
                 dig_cedente="0", carteira="110", nosso_numero="9876543210", vencimento=D(2025, 9, 9), valor=3.50)),
    ("275", dict(banco="275", agencia="0501", conta="1234567", dig_conta="8", carteira="2",
                 nosso_numero="0000000000123", especie=27, vencimento=D(2024, 10, 10), valor=480.00)),
    ("329", dict(banco="329", agencia="0001", conta="1234567", cod_cedente="1234567", dig_cedente="9", carteira="09",
                 nosso_numero="00000012345", vencimento=D(2025, 10, 1), valor=5000.00, uso_banco=" 99 ")),
    ("341", dict(banco="341", agencia="0057", conta="12345", cod_cedente="12345", dig_cedente="7", carteira="109",
                 nosso_numero="12345678", vencimento=D(2025, 11, 11), valor=150.00)),
    ("347", dict(banco="347", agencia="0100", cod_cedente="7654321", carteira="1", nosso_numero="123456",
                 especie=13, vencimento=D(2025, 1, 2), valor=75.25)),
    ("356", dict(banco="356", agencia="0200", conta="7654321", carteira="20", nosso_numero="1234567",
                 vencimento=D(2025, 1, 3), valor=19.99)),
    ("399 registrada", dict(banco="399", agencia="0300", conta="12345", dig_conta="67", carteira="CSB",
                            nosso_numero="0000012345", vencimento=D(2025, 12, 24), valor=640.00, uso_banco=" H ")),
    ("399 correspondente 637", dict(banco="399", agencia="0301", conta="123456", dig_conta="7", correspondente="637",
                                    carteira="CSB", nosso_numero="0000054321", vencimento=D(2025, 12, 26),
                                    valor=641.00)),
    ("399 não registrada", dict(banco="399", agencia="0302", cod_cedente="7654321", carteira="CNR",
                                nosso_numero="1234567890123456", data_juliana="0105", cobranca_registrada=0,
                                vencimento=D(2025, 4, 15), valor=50.00)),
    ("409", dict(banco="409", agencia="123", dig_agencia="4", cod_cedente="123456", dig_cedente="7", carteira="5",
                 nosso_numero="0000001234", vencimento=D(2025, 2, 28), valor=222.22)),
    ("422", dict(banco="422", agencia="01234", conta="00012345", cod_cedente="12345678", dig_cedente="5", carteira="1",
                 nosso_numero="00001234", vencimento=D(2025, 5, 20), valor=888.88)),
    ("453", dict(banco="453", agencia="0123", tipo_conta="10", conta="0001234", dig_conta="5", tipo_contrato="31",
                 num_contrato="1234567", dig_contrato="8", carteira="CV", nosso_numero="0001234",
                 vencimento=D(2025, 6, 30), valor=1.00, uso_banco="7")),
    ("457", dict(banco="457", agencia="0001", dig_agencia="1", conta="0000099", cod_cedente="123456789",
                 dig_cedente="2", carteira="1", nosso_numero="00000000100", vencimento=D(2025, 7, 1), valor=10.10,
                 uso_banco=" as stored ")),
    ("479", dict(banco="479", agencia="0007", cod_cedente="123456789", carteira="1", nosso_numero="123",
                 vencimento=D(2025, 8, 8), valor=808.00)),
    ("604", dict(banco="604", agencia="0001", dig_agencia="2", convenio="0001234", cod_cedente="55555555",
                 dig_cedente="6", carteira="121", nosso_numero="0000000777", vencimento=D(2025, 9, 1), valor=60.00)),
    ("643", dict(banco="643", agencia="0001", convenio="0004321", cod_cedente="1234567", carteira="112",
                 nosso_numero="0000000888", vencimento=D(2025, 9, 2), valor=70.00, uso_banco=" PINE ")),
    ("653", dict(banco="653", agencia="0001", cod_cedente="123456789", dig_cedente="0", cod_empresa="00123456",
                 carteira="121", nosso_numero="00012345", vencimento=D(2025, 9, 3), valor=80.00)),
    ("707", dict(banco="707", agencia="0001", dig_agencia="9", convenio="7000001", cod_cedente="1234567",
                 dig_cedente="1", carteira="121", nosso_numero="0000000999", vencimento=D(2025, 9, 4), valor=90.00)),
    ("745", dict(banco="745", agencia="0001", convenio=" 123456789 ", carteira="100", nosso_numero="00000012345",
                 especie=10, vencimento=D(2025, 9, 5), valor=100.00)),
    ("745 outra espécie", dict(banco="745", agencia="0001", convenio="123456789", carteira="100",
                               nosso_numero="00000054321", especie=27, vencimento=D(2025, 9, 5), valor=100.00)),
    ("748", dict(banco="748", agencia="0710", posto="05", conta="12345", cod_cedente="00000", carteira="1",
                 nosso_numero="24100001", vencimento=D(2025, 9, 6), valor=110.00, uso_banco=" 3 ")),
    ("756", dict(banco="756", agencia="4321", cod_cedente="0012345", dig_cedente="8", carteira="1",
                 nosso_numero="0000123", parcela="1", imprimir_digito=1, vencimento=D(2049, 10, 14),
                 valor=120.00)),
]

COLUMNS = ["caso", "banco", "agencia", "dig_agencia", "posto", "conta", "dig_conta", "correspondente",
           "ag_correspondente", "tipo_conta", "tipo_contrato", "num_contrato", "dig_contrato", "uso_banco",
           "imprimir_digito", "regra_padrao", "convenio", "cod_cedente", "dig_cedente", "cod_empresa", "cedente7",
           "carteira", "nosso_numero", "parcela", "data_juliana", "cobranca_registrada", "especie", "data_documento",
           "vencimento", "valor", "digito", "campo_livre", "codigo", "linha", "box_agencia", "box_nosso_numero",
           "box_carteira", "box_especie", "box_uso"]


def cell(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, float):
        return f"{v:.2f}"
    if isinstance(v, datetime.date):
        return v.isoformat()
    s = str(v)
    assert "\t" not in s and "|" not in s
    return "|" + s + "|"  # bars keep surrounding blanks visible


def main():
    rows = ["\t".join(COLUMNS)]
    for name, values in EXAMPLES:
        t = dict(BASE, **values)
        dv, free = rule(t)
        assert len(free) == 25, (name, free)
        code, line = code_and_line(t, free)
        out = dict(t, caso=name, digito=dv, campo_livre=free, codigo=code, linha=line)
        for key, value in zip(COLUMNS[-5:], boxes(t, dv)):
            out[key] = value
        rows.append("\t".join(cell(out[c]) for c in COLUMNS))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "exemplos.tsv")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
