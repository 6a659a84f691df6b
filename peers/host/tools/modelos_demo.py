#!/usr/bin/env python3
"""Writes the word-processor files of the demo's document models (peers/host/demo/85_modelo_documento.sql)
as HEXTORAW literals: the commitment term (.docx) and the transport contract (.odt), with field
markers, one of them split across runs as a word processor leaves it."""
import io
import sys
import zipfile

W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def p(*runs, bold=False):
    out = '<w:p>'
    for r in runs:
        out += '<w:r>' + ('<w:rPr><w:b/></w:rPr>' if bold else '') + '<w:t xml:space="preserve">' + r + '</w:t></w:r>'
    return out + '</w:p>'


def termo():
    corpo = (p('TERMO DE COMPROMISSO', bold=True)
             + p('Romaneio n.º &lt;&lt;SEQUENCIAL_ROMANEIO&gt;&gt;, de &lt;&lt;DATA&gt;&gt;.')
             + p('O motorista do veículo de placa &lt;&lt;PLA', 'CA_VEICULO&gt;&gt; compromete-se a entregar a carga '
                 'com o lacre &lt;&lt;NUMERO_LACRE&gt;&gt; intacto, nos destinos das notas fiscais do romaneio.')
             + p('Valor total das notas: R$ &lt;&lt;VALOR_TOTAL&gt;&gt;.')
             + p('________________________________') + p('Assinatura do motorista'))
    files = {
        '[Content_Types].xml': XML + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
        '</Types>',
        '_rels/.rels': XML + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
        '</Relationships>',
        'word/_rels/document.xml.rels': XML + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
        '</Relationships>',
        'word/document.xml': XML + '<w:document ' + W + '><w:body>' + corpo
        + '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr></w:body></w:document>',
        'word/header1.xml': XML + '<w:hdr ' + W + '>' + p('TRANSPORTADORA — romaneio &lt;&lt;SEQUENCIAL_ROMANEIO&gt;&gt;') + '</w:hdr>',
    }
    return pack(files)


def contrato():
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2"')
    x = '<?xml version="1.0" encoding="UTF-8"?>\n'
    corpo = ('<text:h>CONTRATO DE TRANSPORTE</text:h>'
             '<text:p>Contrato de &lt;&lt;DATA_CONTRATO&gt;&gt; do romaneio &lt;&lt;SEQUENCIAL_ROMANEIO&gt;&gt;, veículo '
             '&lt;&lt;PLA<text:span>CA&gt;&gt;</text:span>.</text:p>'
             '<text:p>Nota fiscal &lt;&lt;NUMERO_DOCUMENTO&gt;&gt; para &lt;&lt;NOME_DEST&gt;&gt; em &lt;&lt;MUNICIPIO_DEST&gt;&gt;, '
             'no valor de R$ &lt;&lt;VALOR_TOTAL&gt;&gt;.</text:p>')
    files = {
        'mimetype': 'application/vnd.oasis.opendocument.text',
        'META-INF/manifest.xml': x + '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
        '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
        '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
        '</manifest:manifest>',
        'content.xml': x + '<office:document-content ' + ns + '><office:body><office:text>' + corpo
        + '</office:text></office:body></office:document-content>',
        'styles.xml': x + '<office:document-styles ' + ns + '><office:automatic-styles><style:page-layout style:name="pm1"/>'
        '</office:automatic-styles><office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">'
        '<style:header><text:p>Contrato — nota &lt;&lt;NUMERO_DOCUMENTO&gt;&gt;</text:p></style:header></style:master-page>'
        '</office:master-styles></office:document-styles>',
    }
    return pack(files)


def pack(files):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        for name, text in files.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 3, 9, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if name == 'mimetype' else zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode('utf-8'))
    return buf.getvalue()


if __name__ == '__main__':
    which = sys.argv[1]
    data = termo() if which == 'termo' else contrato()
    sys.stdout.write(data.hex().upper())
