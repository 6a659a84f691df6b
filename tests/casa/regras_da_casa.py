#!/usr/bin/env python3
"""The house rules of the module's sources, checked over the tree: exits non-zero and names each
breach. Usage: regras_da_casa.py SOURCE_DIR"""
import os
import re
import sys
from collections import defaultdict

RAIZ = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
MODULO = ['host', 'framework', 'mdfe', 'edoc', 'printing', 'slipengine', 'boleto', 'integrations', 'soap', 'modulo']
# The routines every subsystem stands on include none of the folders above them.
ACIMA_DE_HOST = [p for p in MODULO if p != 'host']
FONTES = ('.h', '.cpp')

# The stand-ins of outside programs reach the module only as those programs do: its exports, the
# database, HTTP. The point of sale's own program is a host of the module's code: as the original's
# does, it makes the manager's form and calls its point-of-sale operations, which no export offers.
HOSPEDEIROS = {'peers/pdv'}

# The Manager's paths live in one table.
TABELA_CAMINHOS = 'edoc/U_eDocCaminhos.h'
# The module's database is named by the query helper alone in these folders.
AJUDANTE_CONSULTA = 'framework/C_Consultas.h'
SO_PELO_AJUDANTE = {'edoc', 'boleto', 'printing', 'framework', 'host', 'mdfe', 'slipengine', 'integrations'}
# The data module that defines the connection keeps its alias in one constant, which the helper
# and the routines below it (host/ cannot reach the helper) use.
NOME_DO_BANCO = 'host/U_Datamodule_Library.h'
# The screen of the manager (its library in edoc/CMakeLists.txt): the form, its tabs' layout, its
# emission modes, its documents' buttons and its dialogs may include its header.
TELA = re.compile(r'^edoc/(U_eDoc\.cpp|U_eDoc_Tela[A-Za-z]*\.cpp|U_eDoc_Facades\.cpp|U_eDoc_Modos\.cpp|'
                  r'U_eDoc_Documentos\.cpp|U_eDocCancelamento\.cpp|U_eDocObservacao\.cpp|U_eDocContingenciaEPEC\.cpp|'
                  r'U_Inutilizacao_CTe\.cpp)$')
# Family files that still reach the form through its header; the list only shrinks.
AINDA_NA_TELA = set()


def fontes(pastas):
    for pasta in pastas:
        for dirpath, _, nomes in os.walk(os.path.join(RAIZ, pasta)):
            for nome in sorted(nomes):
                if nome.endswith(FONTES):
                    caminho = os.path.join(dirpath, nome)
                    yield os.path.relpath(caminho, RAIZ).replace(os.sep, '/'), caminho


def ler(caminho):
    with open(caminho, encoding='utf-8', errors='replace') as f:
        return f.read()


def main():
    falhas = []
    arquivos = {rel: ler(c) for rel, c in fontes(MODULO)}

    for rel, texto in arquivos.items():
        if rel != TABELA_CAMINHOS and '/ManagerAPIWeb' in texto:
            falhas.append(f'{rel}: a Manager path outside {TABELA_CAMINHOS}')
        if rel.startswith('edoc/') and 'Tela->' in texto:
            falhas.append(f'{rel}: reaches the screen through its controls (Tela->); ask the view')
        if rel == NOME_DO_BANCO:
            if texto.count('"Data_Base"') != 1:
                falhas.append(f'{rel}: "Data_Base" once, in the constant of the connection\'s alias')
        elif rel.split('/')[0] in SO_PELO_AJUDANTE and rel != AJUDANTE_CONSULTA and '"Data_Base"' in texto:
            falhas.append(f'{rel}: "Data_Base" outside {AJUDANTE_CONSULTA}')

    inclui_pasta = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)
    for rel, texto in arquivos.items():
        if rel.startswith('host/'):
            for pasta in sorted(set(inclui_pasta.findall(texto)) & set(ACIMA_DE_HOST)):
                falhas.append(f'{rel}: includes {pasta}/, a folder above host/')

    for rel, c in fontes(['peers']):
        if rel.split('/')[0] + '/' + rel.split('/')[1] in HOSPEDEIROS:
            continue
        for pasta in sorted(set(inclui_pasta.findall(ler(c))) & set(MODULO)):
            falhas.append(f'{rel}: includes {pasta}/; a stand-in reaches the module by its exports, the database or HTTP')

    inclui_tela = re.compile(r'^\s*#\s*include\s+"(?:edoc/)?U_eDoc\.h"', re.M)
    for rel, texto in arquivos.items():
        if not rel.startswith('edoc/') or rel == 'edoc/U_eDoc.h' or TELA.match(rel):
            continue
        inclui = bool(inclui_tela.search(texto))
        if inclui and rel not in AINDA_NA_TELA:
            falhas.append(f'{rel}: a family file includes the screen\'s header U_eDoc.h')
        if not inclui and rel in AINDA_NA_TELA:
            falhas.append(f'{rel}: no longer includes U_eDoc.h; take it off AINDA_NA_TELA')

    # Header names that two folders share are included with their folder.
    pastas_do_nome = defaultdict(set)
    for rel, _ in fontes(MODULO + ['platform', 'peers']):
        if rel.endswith('.h'):
            pastas_do_nome[os.path.basename(rel)].add(os.path.dirname(rel))
    repetidos = {nome for nome, pastas in pastas_do_nome.items() if len(pastas) > 1}
    include = re.compile(r'^\s*#\s*include\s+"([^"/]+)"', re.M)
    for rel, c in fontes(MODULO + ['platform', 'peers', 'tests', 'bench']):
        for nome in include.findall(ler(c)):
            if nome in repetidos:
                falhas.append(f'{rel}: includes "{nome}", a name of several folders '
                              f'({", ".join(sorted(pastas_do_nome[nome]))}), without its folder')

    for f in falhas:
        print(f)
    print(f'{len(falhas)} breach(es) of the house rules' if falhas else 'the house rules hold')
    return 1 if falhas else 0


if __name__ == '__main__':
    sys.exit(main())
