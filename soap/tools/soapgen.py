#!/usr/bin/env python3
"""Generates the C++ of one SOAP binding unit from its tables (soap/tables/<unit>/).

  soapgen.py TABLE_DIR OUT_DIR [ALIAS=URI ...]   (each ALIAS=URI replaces a namespace of unit.tsv)

Tables (tab-separated, '#' starts a comment line, a missing or empty field is an empty text):
  unit.tsv           unit NAME | parts N | namespace ALIAS URI (an ALIAS ending in ':' is a prefix) |
                     option datetime-milliseconds-utc (every date-time of the unit's ports written
                     with milliseconds and "Z")
  types.tsv          class NAME | prop CLASS NAME TYPE FLAGS | element NAME TYPECLASS |
                     enum NAME | value ENUM TEXT | array NAME ITEMTYPE | text NAME
                     (an array of unsignedByte is a byte array: one base64Binary value)
  port.tsv           port NAME GUID | op NAME RESULTTYPE | arg OP NAME TYPE in|inout|out
                     (a unit may declare several ports: op and arg rows belong to the port above)
  registrations.tsv  function NAME, then the registry calls in order (Register... rows) and
                     call FUNCTION rows; the first function is the unit's initialization.
Texts in registrations may name namespaces as ${ALIAS} or ${PREFIX:REST}.
Writes OUT_DIR/<unit>.h, <unit>.cpp and <unit>_Classes<i>.cpp for i in 1..parts.
"""
import os
import re
import unicodedata
import sys

FLAGS = {"opt": 1, "unb": 2, "nil": 4, "unq": 8, "ref": 16}
SIMPLE = {
    # word: (kind, C++ type, array kind)
    "string": ("String", "std::string", "StringArray"),
    "int": ("Int32", "std::int32_t", "Int32Array"),
    "long": ("Int64", "std::int64_t", None),
    "short": ("Int16", "std::int16_t", None),
    "unsignedByte": ("Byte", "std::uint8_t", "ByteArray"),
    "double": ("Double", "double", None),
    "boolean": ("Boolean", "bool", None),
    "dateTime": ("DateTime", "soap::TXSDateTime", None),
    "decimal": ("Decimal", "soap::TXSDecimal", None),
    "anyType": ("AnyType", "Variant", "AnyTypeArray"),
    "xml": ("XMLDocument", "soap::TXMLDocumentRef", None),
}
OPTIONS = {"datetime-milliseconds-utc": "soap::ifDateTimeMillisecondsUTC"}
CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq NULL EOF errno assert""".split())


class TableError(Exception):
    pass


def rows(path):
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n").rstrip("\r")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            yield n, line.split("\t")


def field(r, i):
    return r[i] if i < len(r) else ""


def ident(name):
    """A C++ identifier for a wire name (accents folded, keywords suffixed)."""
    folded = unicodedata.normalize("NFKD", name).encode("ascii", "ignore").decode()
    folded = re.sub(r"[^A-Za-z0-9_]", "_", folded)
    if folded[0].isdigit():
        folded = "_" + folded
    return folded + "_" if folded in CPP_KEYWORDS else folded


def cstr(text):
    out = '"'
    for ch in text:
        if ch in '"\\':
            out += "\\" + ch
        elif ch == "\n":
            out += "\\n"
        else:
            out += ch
    return out + '"'


class Unit:
    def __init__(self, table_dir, overrides=None):
        self.dir = table_dir
        self.overrides = overrides or {}
        self.name = None
        self.parts = 1
        self.namespaces = {}
        self.types = {}      # name -> dict(kind=...)
        self.order = []      # declaration order of type names
        self.ports = []      # dict(name, guid, ops)
        self.options = []
        self.functions = []  # (name, [rows])
        self.read()
        self.check()

    def err(self, file, n, text):
        raise TableError(f"{os.path.join(self.dir, file)}:{n}: {text}")

    def read(self):
        for n, r in rows(os.path.join(self.dir, "unit.tsv")):
            if r[0] == "unit":
                self.name = field(r, 1)
            elif r[0] == "parts":
                self.parts = int(field(r, 1))
            elif r[0] == "namespace":
                self.namespaces[field(r, 1)] = field(r, 2)
            elif r[0] == "option":
                if field(r, 1) not in OPTIONS:
                    self.err("unit.tsv", n, f"unknown option {field(r, 1)}")
                self.options.append(OPTIONS[field(r, 1)])
            else:
                self.err("unit.tsv", n, f"unknown row {r[0]}")
        if not self.name:
            raise TableError(f"{self.dir}/unit.tsv: no unit row")
        for alias, uri in self.overrides.items():
            if alias not in self.namespaces:
                raise TableError(f"{self.dir}/unit.tsv: no namespace {alias} to replace")
            self.namespaces[alias] = uri
        for n, r in rows(os.path.join(self.dir, "types.tsv")):
            kind = r[0]
            if kind in ("class", "enum", "text"):
                self.declare(n, field(r, 1), dict(kind=kind, props=[], values=[]))
            elif kind == "element":
                self.declare(n, field(r, 1), dict(kind="element", parent=field(r, 2)))
            elif kind == "array":
                self.declare(n, field(r, 1), dict(kind="array", item=field(r, 2)))
            elif kind == "prop":
                cls = self.types.get(field(r, 1))
                if not cls or cls["kind"] != "class":
                    self.err("types.tsv", n, f"property of an undeclared class {field(r, 1)}")
                flags = 0
                for word in filter(None, field(r, 4).replace(" ", "").split(",")):
                    if word not in FLAGS:
                        self.err("types.tsv", n, f"unknown flag {word}")
                    flags |= FLAGS[word]
                if any(p["name"] == field(r, 2) for p in cls["props"]):
                    self.err("types.tsv", n, f"property {field(r, 2)} declared twice")
                cls["props"].append(dict(name=field(r, 2), type=field(r, 3), flags=flags, line=n))
            elif kind == "value":
                enum = self.types.get(field(r, 1))
                if not enum or enum["kind"] != "enum":
                    self.err("types.tsv", n, f"value of an undeclared enumeration {field(r, 1)}")
                enum["values"].append(field(r, 2))
            else:
                self.err("types.tsv", n, f"unknown row {kind}")
        for n, r in rows(os.path.join(self.dir, "port.tsv")):
            if r[0] == "port":
                if any(p["name"] == field(r, 1) for p in self.ports):
                    self.err("port.tsv", n, f"port {field(r, 1)} declared twice")
                self.ports.append(dict(name=field(r, 1), guid=field(r, 2), ops=[]))
            elif not self.ports:
                self.err("port.tsv", n, "an operation before the first port row")
            elif r[0] == "op":
                self.ports[-1]["ops"].append(dict(name=field(r, 1), result=field(r, 2), args=[]))
            elif r[0] == "arg":
                op = next((o for o in self.ports[-1]["ops"] if o["name"] == field(r, 1)), None)
                if not op:
                    self.err("port.tsv", n, f"argument of an undeclared operation {field(r, 1)}")
                direction = field(r, 4) or "in"
                if direction not in ("in", "inout", "out"):
                    self.err("port.tsv", n, f"unknown direction {direction}")
                op["args"].append(dict(name=field(r, 2), type=field(r, 3), dir=direction))
            else:
                self.err("port.tsv", n, f"unknown row {r[0]}")
        for n, r in rows(os.path.join(self.dir, "registrations.tsv")):
            if r[0] == "function":
                self.functions.append((field(r, 1), []))
            elif not self.functions:
                self.err("registrations.tsv", n, "a registration before the first function row")
            else:
                self.functions[-1][1].append((n, r))

    def declare(self, n, name, entry):
        if name in self.types:
            self.err("types.tsv", n, f"{name} declared twice")
        entry["name"] = name
        self.types[name] = entry
        self.order.append(name)

    def type_of(self, word, where):
        if word in SIMPLE:
            return None
        t = self.types.get(word)
        if not t:
            raise TableError(f"{self.dir}: {where}: unknown type {word}")
        return t

    def check(self):
        for name in self.order:
            t = self.types[name]
            if t["kind"] == "class":
                for p in t["props"]:
                    self.type_of(p["type"], f"{name}.{p['name']}")
            elif t["kind"] == "element":
                parent = self.types.get(t["parent"])
                if not parent or parent["kind"] != "class":
                    raise TableError(f"{self.dir}: element {name}: no type class {t['parent']}")
            elif t["kind"] == "array":
                item = self.type_of(t["item"], f"array {name}")
                if item and item["kind"] not in ("class", "enum"):
                    raise TableError(f"{self.dir}: array {name} of {t['item']}")
                if not item and SIMPLE[t["item"]][2] is None:
                    raise TableError(f"{self.dir}: array {name} of {t['item']}")
        for op in (o for p in self.ports for o in p["ops"]):
            if op["result"]:
                self.type_of(op["result"], f"result of {op['name']}")
            for a in op["args"]:
                self.type_of(a["type"], f"{op['name']}.{a['name']}")

    def expand(self, text, where):
        def sub(m):
            key = m.group(1)
            if key in self.namespaces:
                return self.namespaces[key]
            if ":" in key:
                prefix, rest = key.split(":", 1)
                if prefix + ":" in self.namespaces:
                    return self.namespaces[prefix + ":"] + rest
            raise TableError(f"{self.dir}/registrations.tsv:{where}: unknown namespace {key}")
        return re.sub(r"\$\{([^}]*)\}", sub, text)

    # C++ pieces -------------------------------------------------------------------------------
    def q(self, name):
        return f"::{self.name}::{name}"

    def kind(self, word):
        """(TKind, C++ field type, type info expression or nullptr)."""
        if word in SIMPLE:
            kind, cpp, _ = SIMPLE[word]
            if kind in ("DateTime", "Decimal"):
                return kind, f"soap::TOwned<{cpp}>", "nullptr"
            return kind, cpp, "nullptr"
        t = self.types[word]
        k = t["kind"]
        if k == "class" or k == "element":
            return "Object", f"soap::TOwned<{self.q(word)}>", f"&{self.q(word)}::TypeInfo_"
        if k == "enum":
            return "Enum", self.q(word), f"&{self.q('info')}::{word}"
        if k == "text":
            return "String", "std::string", "nullptr"
        item = t["item"]
        if item in SIMPLE:
            return SIMPLE[item][2], self.q(word), f"&{self.q('info')}::{word}"
        if self.types[item]["kind"] == "enum":
            return "EnumArray", self.q(word), f"&{self.q('info')}::{word}"
        return "ObjectArray", self.q(word), f"&{self.q('info')}::{word}"

    def owns(self, cls):
        return any(self.kind(p["type"])[0] in ("Object", "DateTime", "Decimal", "ObjectArray")
                   for p in cls["props"])

    def accessor(self, cls, prop):
        name = ident(prop)
        if name == cls:
            name += "_"
        return name

    def header(self):
        out = ["// Generated by soap/tools/soapgen.py from soap/tables/%s; do not edit." % self.name,
               "#pragma once", "#include <cstdint>", "#include <memory>", "#include <string>",
               "#include <vector>", "", '#include "soap/InvokeRegistry.h"', '#include "soap/Remotable.h"',
               '#include "rtl/Variants.h"', '#include "soap/XSTypes.h"', "", f"namespace {self.name} {{", ""]
        for name in self.order:
            t = self.types[name]
            if t["kind"] == "enum":
                vals = ", ".join(ident(v) for v in t["values"])
                out.append(f"enum class {ident(name)} : std::int32_t {{ {vals} }};")
            elif t["kind"] in ("class", "element"):
                out.append(f"class {name};")
        out.append("")
        for name in self.order:
            t = self.types[name]
            if t["kind"] == "text":
                out.append(f"using {name} = std::string;")
            elif t["kind"] == "array":
                item = t["item"]
                if item in SIMPLE:
                    out.append(f"using {name} = std::vector<{SIMPLE[item][1]}>;")
                elif self.types[item]["kind"] == "enum":
                    out.append(f"using {name} = soap::TEnumArray<{self.q(item)}>;")
                else:
                    out.append(f"using {name} = soap::TObjectArray<{self.q(item)}>;")
        out.append("")
        out.append("namespace info {")
        for name in self.order:
            if self.types[name]["kind"] in ("enum", "array", "text"):
                out.append(f"extern const soap::TTypeInfo {name};")
        for port in self.ports:
            out.append(f"extern const soap::TIntfInfo {port['name']};")
        out.append("}  // namespace info")
        out.append("")
        for name in self.order:
            t = self.types[name]
            if t["kind"] == "class":
                out += self.class_decl(name, t)
        for name in self.order:
            t = self.types[name]
            if t["kind"] == "element":
                out += [f"class {name} : public {self.q(t['parent'])} {{", "public:",
                        "  const soap::TTypeInfo& ClassInfo() const override;",
                        "  static const soap::TTypeInfo TypeInfo_;", "};", ""]
        for port in self.ports:
            out += self.port_decl(port)
        for fname, _ in self.functions:
            out.append(f"void {fname}();")
        out += ["", f"}}  // namespace {self.name}", ""]
        return "\n".join(out)

    def class_decl(self, name, t):
        out = [f"class {name} : public soap::TRemotable {{", "public:"]
        if self.owns(t):
            out.append(f"  ~{name}() override;")
        out += ["  const soap::TTypeInfo& ClassInfo() const override;",
                "  static const soap::TTypeInfo TypeInfo_;", ""]
        fields = []
        for p in t["props"]:
            kind, cpp, _ = self.kind(p["type"])
            acc = self.accessor(name, p["name"])
            field = f"F{ident(p['name'])}"
            opt = p["flags"] & FLAGS["opt"]
            mark = f" F{ident(p['name'])}_Specified = true;" if opt else ""
            # A setter of an owned object or object array releases nothing: it hands back what
            # it replaces, to be disposed of by whoever replaced it.
            if kind in ("Object", "DateTime", "Decimal"):
                target = cpp[len("soap::TOwned<"):-1]
                out.append(f"  {target}* {acc}() const {{ return {field}.get(); }}")
                out.append(f"  std::unique_ptr<{target}> Set{ident(p['name'])}(std::unique_ptr<{target}> value) "
                           f"{{{mark} return {field}.exchange(std::move(value)); }}")
            elif kind == "ObjectArray":
                out.append(f"  const {cpp}& {acc}() const {{ return {field}; }}")
                out.append(f"  {cpp} Set{ident(p['name'])}({cpp} value) "
                           f"{{ {cpp} old = std::move({field}); {field} = std::move(value);{mark} "
                           "return old; }")
            elif kind in ("String", "AnyType", "XMLDocument") or kind.endswith("Array"):
                out.append(f"  const {cpp}& {acc}() const {{ return {field}; }}")
                out.append(f"  void Set{ident(p['name'])}({cpp} value) "
                           f"{{ {field} = std::move(value);{mark} }}")
            else:
                out.append(f"  {cpp} {acc}() const {{ return {field}; }}")
                out.append(f"  void Set{ident(p['name'])}({cpp} value) {{ {field} = value;{mark} }}")
            if opt:
                out.append(f"  bool {acc}_Specified() const {{ return {field}_Specified; }}")
            init = "{}" if kind in ("String", "AnyType", "Object", "DateTime", "Decimal") or \
                kind.endswith("Array") else "{}"
            fields.append(f"  {cpp} {field}{init};")
            if opt:
                fields.append(f"  bool {field}_Specified = false;")
        out += ["", "private:"] + fields + ["  static const soap::TPropInfo Props_[];", "};", ""]
        return out

    def cpp_arg(self, a):
        kind, cpp, _ = self.kind(a["type"])
        nm = ident(a["name"])
        if a["dir"] != "in":
            base = "std::string" if kind == "String" else cpp
            return f"{base}& {nm}"
        if kind in ("Object", "DateTime", "Decimal"):
            return f"const {cpp[len('soap::TOwned<'):-1]}* {nm}"
        if kind in ("String", "AnyType") or kind.endswith("Array"):
            return f"const {cpp}& {nm}"
        return f"{cpp} {nm}"

    def cpp_result(self, op):
        if not op["result"]:
            return "void"
        kind, cpp, _ = self.kind(op["result"])
        if kind in ("Object", "DateTime", "Decimal"):
            return f"std::unique_ptr<{cpp[len('soap::TOwned<'):-1]}>"
        return "std::string" if kind == "String" else cpp

    def port_decl(self, port):
        p = port["name"]
        out = [f"class {p} : public soap::IInvokable {{", "public:",
               "  static const soap::TIntfInfo& Info();"]
        for op in port["ops"]:
            args = ", ".join(self.cpp_arg(a) for a in op["args"])
            out.append(f"  virtual {self.cpp_result(op)} {ident(op['name'])}({args}) = 0;")
        out += ["};", ""]
        return out

    def type_info(self, name, t):
        u = self.name
        if t["kind"] == "enum":
            vals = ", ".join(cstr(v) for v in t["values"])
            return [f"const char* const {ident(name)}_Values[] = {{{vals}}};",
                    f"constinit const soap::TTypeInfo {name}{{.Kind = soap::TTypeKind::Enumeration, "
                    f".Unit = {cstr(u)}, .Name = {cstr(name)}, .Values = {ident(name)}_Values, "
                    f".ValueCount = {len(t['values'])}}};"]
        if t["kind"] == "text":
            return [f"constinit const soap::TTypeInfo {name}{{.Kind = soap::TTypeKind::Scalar, "
                    f".Unit = {cstr(u)}, .Name = {cstr(name)}, .ItemKind = soap::TKind::String}};"]
        item = t["item"]
        if item in SIMPLE:
            ik, it = SIMPLE[item][0], "nullptr"
        else:
            ik, _, it = self.kind(item)
        return [f"constinit const soap::TTypeInfo {name}{{.Kind = soap::TTypeKind::Array, "
                f".Unit = {cstr(u)}, .Name = {cstr(name)}, .ItemKind = soap::TKind::{ik}, "
                f".Item = {it}}};"]

    def class_def(self, name, t):
        out = []
        props = []
        for p in t["props"]:
            kind, _, info = self.kind(p["type"])
            field = f"F{ident(p['name'])}"
            spec = (f"[](soap::TRemotable& o) -> bool* {{ return &static_cast<{name}&>(o).{field}_Specified; }}"
                    if p["flags"] & FLAGS["opt"] else "nullptr")
            props.append(f"    {{{cstr(p['name'])}, soap::TKind::{kind}, {info}, {p['flags']},\n"
                         f"     [](soap::TRemotable& o) -> void* {{ return &static_cast<{name}&>(o).{field}; }},\n"
                         f"     {spec}}},")
        if props:
            out.append(f"const soap::TPropInfo {name}::Props_[] = {{")
            out += props
            out.append("};")
        out.append(f"constinit const soap::TTypeInfo {name}::TypeInfo_{{.Kind = soap::TTypeKind::Class, "
                   f".Unit = {cstr(self.name)}, .Name = {cstr(name)}, "
                   f".Props = {name + '::Props_' if props else 'nullptr'}, .PropCount = {len(props)}, "
                   f".Create = []() -> soap::TRemotable* {{ return new {name}; }}}};")
        out.append(f"const soap::TTypeInfo& {name}::ClassInfo() const {{ return TypeInfo_; }}")
        if self.owns(t):
            # Arrays of objects first, then single objects, each in declaration order.
            out.append(f"{name}::~{name}() {{")
            for p in t["props"]:
                if self.kind(p["type"])[0] == "ObjectArray":
                    out.append(f"  F{ident(p['name'])}.Clear();")
            for p in t["props"]:
                if self.kind(p["type"])[0] in ("Object", "DateTime", "Decimal"):
                    out.append(f"  F{ident(p['name'])}.Reset(nullptr);")
            out.append("}")
        out.append("")
        return out

    def element_def(self, name, t):
        return [f"constinit const soap::TTypeInfo {name}::TypeInfo_{{.Kind = soap::TTypeKind::Class, "
                f".Unit = {cstr(self.name)}, .Name = {cstr(name)}, "
                f".Parent = &{t['parent']}::TypeInfo_, "
                f".Create = []() -> soap::TRemotable* {{ return new {name}; }}}};",
                f"const soap::TTypeInfo& {name}::ClassInfo() const {{ return TypeInfo_; }}", ""]

    def classes_part(self, i):
        names = [n for n in self.order if self.types[n]["kind"] in ("class", "element")]
        per = (len(names) + self.parts - 1) // self.parts if names else 0
        chunk = names[(i - 1) * per:i * per]
        out = [f"// Generated by soap/tools/soapgen.py from soap/tables/{self.name}; do not edit.",
               f'#include "{self.name}.h"', "", f"namespace {self.name} {{", ""]
        for name in chunk:
            t = self.types[name]
            out += self.class_def(name, t) if t["kind"] == "class" else self.element_def(name, t)
        out += [f"}}  // namespace {self.name}", ""]
        return "\n".join(out)

    def registration(self, n, r):
        """The row of one registry call: (registry, C++ initializer), or ("call", statement)."""
        call = r[0]
        def s(i):
            return cstr(self.expand(field(r, i), n))
        def opts(i):
            text = field(r, i) or "0"
            if not text.isdigit():
                raise TableError(f"{self.dir}/registrations.tsv:{n}: options {text}")
            return text
        port = field(r, 1)
        if call.startswith("Register") and call in ("RegisterInterface", "RegisterDefaultSOAPAction",
                                                    "RegisterInvokeOptions", "RegisterMethodInfo",
                                                    "RegisterParamInfo"):
            if port not in [p["name"] for p in self.ports]:
                raise TableError(f"{self.dir}/registrations.tsv:{n}: unknown port {port}")
        intf = f"&info::{port}"
        inv = "soap::TInvokeRow"
        if call == "RegisterInterface":
            return "inv", f"{{{inv}::Interface, {intf}, {s(2)}, {s(3)}, {s(4)}, {s(5)}, 0}}"
        if call == "RegisterDefaultSOAPAction":
            return "inv", f"{{{inv}::DefaultSOAPAction, {intf}, {s(2)}, \"\", \"\", \"\", 0}}"
        if call == "RegisterInvokeOptions":
            if field(r, 2) not in ("ioDocument", "ioLiteral"):
                raise TableError(f"{self.dir}/registrations.tsv:{n}: option {field(r, 2)}")
            return "inv", (f"{{{inv}::InvokeOptions, {intf}, \"\", \"\", \"\", \"\", "
                           f"soap::{field(r, 2)}}}")
        if call == "RegisterMethodInfo":
            return "inv", f"{{{inv}::MethodInfo, {intf}, {s(2)}, {s(3)}, {s(4)}, \"\", {opts(5)}}}"
        if call == "RegisterParamInfo":
            return "inv", f"{{{inv}::ParamInfo, {intf}, {s(2)}, {s(3)}, {s(4)}, {s(5)}, {opts(6)}}}"
        t = self.types.get(port)
        reg = "soap::TRegistration"
        if call == "RegisterXSClass":
            if not t or t["kind"] not in ("class", "element"):
                raise TableError(f"{self.dir}/registrations.tsv:{n}: {port} is not a class")
            return "type", f"{{{reg}::XSClass, &{port}::TypeInfo_, {s(2)}, {s(3)}, {s(4)}}}"
        if call == "RegisterXSInfo":
            if not t or t["kind"] not in ("enum", "array", "text"):
                raise TableError(f"{self.dir}/registrations.tsv:{n}: {port} is no enumeration, "
                                 "array or text type")
            return "type", f"{{{reg}::XSInfo, &info::{port}, {s(2)}, {s(3)}, {s(4)}}}"
        if call == "RegisterExternalPropName":
            if not t or t["kind"] != "class":
                raise TableError(f"{self.dir}/registrations.tsv:{n}: {port} is not a type class")
            return "type", f"{{{reg}::ExternalPropName, &{port}::TypeInfo_, {s(2)}, {s(3)}, \"\"}}"
        if call == "call":
            if port not in [f for f, _ in self.functions]:
                raise TableError(f"{self.dir}/registrations.tsv:{n}: no function {port}")
            return "call", f"  {port}();"
        raise TableError(f"{self.dir}/registrations.tsv:{n}: unknown row {call}")

    def type_keys(self, n, r):
        """What a type row is found by: its call, the type's name, and the namespace and XML name
        (of a class or type) or the property and its attribute text (of an item name)."""
        call, name = r[0], field(r, 1)
        if call == "RegisterExternalPropName":
            prop, text = self.expand(field(r, 2), n), self.expand(field(r, 3), n)
            t = self.types[name]
            p = next((p for p in t["props"] if p["name"] == prop), None)
            if not p or self.kind(p["type"])[0] not in ("StringArray", "Int32Array", "AnyTypeArray",
                                                          "EnumArray", "ObjectArray"):
                raise TableError(f"{self.dir}/registrations.tsv:{n}: {name}.{prop} is no array")
            if not re.fullmatch(r'\[(?:\w+="[^"]*", )*ArrayItemName="[^"]*"(?:, \w+="[^"]*")*\]', text):
                raise TableError(f"{self.dir}/registrations.tsv:{n}: '{text}' names no item")
            return "prop", name, prop
        uri, xml, ext = (self.expand(field(r, i), n) for i in (2, 3, 4))
        return "type", name, (uri, ext or xml or name)

    @staticmethod
    def type_indexes(keys):
        """The indexes of a type table, sorted at build time as the registry compares (bytes): the
        last row of each type by the type's name, those rows by namespace and XML name, and the
        last row of each item name by the class's name and the property."""
        last_type, last_prop = {}, {}
        for i, (kind, name, key) in enumerate(keys):
            (last_prop if kind == "prop" else last_type)[(name, key) if kind == "prop" else name] = i
        b = lambda t: t.encode("utf-8")
        by_type = sorted(last_type.values(), key=lambda i: b(keys[i][1]))
        by_name = sorted(last_type.values(), key=lambda i: (b(keys[i][2][0]), b(keys[i][2][1])))
        props = sorted(last_prop.values(), key=lambda i: (b(keys[i][1]), b(keys[i][2])))
        return by_type, by_name, props

    def function_body(self, fname, body):
        """The rows of a function as constant tables, one for each run of calls to one registry,
        handed over in their order; a type table with its indexes."""
        tables, out, run, kind = [], [], [], None
        def flush():
            nonlocal run, kind
            if not run:
                return
            name = f"k{fname}{len(tables) + 1}"
            row = "soap::TInvokeRow" if kind == "inv" else "soap::TTypeRow"
            table = [f"constinit const {row} {name}[] = {{"] + [f"    {x}," for x, _ in run] + ["};"]
            if kind == "inv":
                out.append(f"  soap::InvRegistry().RegisterTable({name}, std::size({name}));")
            else:
                indexes = []
                for suffix, index in zip(("Types", "Names", "Props"), self.type_indexes([k for _, k in run])):
                    if index:
                        table.append(f"constinit const std::uint32_t {name}{suffix}[] = {{"
                                     + ", ".join(str(i) for i in index) + "};")
                        indexes.append((f"{name}{suffix}", len(index)))
                    else:
                        indexes.append(("nullptr", 0))
                (types, ntypes), (names, _), (props, nprops) = indexes
                table.append(f"constinit const soap::TTypeTable {name}Table{{{name}, std::size({name}), "
                             f"{types}, {names}, {ntypes}, {props}, {nprops}}};")
                out.append(f"  soap::RemClassRegistry().RegisterTable({name}Table);")
            tables.append(table)
            run, kind = [], None
        for n, r in body:
            k, text = self.registration(n, r)
            if k == "call":
                flush()
                out.append(text)
                continue
            if k != kind:
                flush()
            kind = k
            run.append((text, self.type_keys(n, r) if k == "type" else None))
        flush()
        return tables, out

    def proxy(self, port):
        p = port["name"]
        out = ["namespace {", "", f"class {p}Proxy final : public {p} {{", "public:",
               f"  explicit {p}Proxy(soap::THTTPRIO& rio) : rio_(rio) {{}}"]
        for op in port["ops"]:
            args = ", ".join(self.cpp_arg(a) for a in op["args"])
            res = self.cpp_result(op)
            out.append(f"  {res} {ident(op['name'])}({args}) override {{")
            params = []
            for a in op["args"]:
                kind, cpp, info = self.kind(a["type"])
                nm = ident(a["name"])
                direction = {"in": "In", "inout": "InOut", "out": "Out"}[a["dir"]]
                if a["dir"] == "in" and kind in ("Object", "DateTime", "Decimal"):
                    value = f"const_cast<soap::TRemotable*>(static_cast<const soap::TRemotable*>({nm}))"
                elif a["dir"] == "in":
                    value = f"const_cast<void*>(static_cast<const void*>(&{nm}))"
                else:
                    value = f"&{nm}"
                params.append(f"{{{cstr(a['name'])}, soap::TKind::{kind}, {info}, "
                              f"soap::TParamDir::{direction}, {value}}}")
            if op["result"]:
                kind, cpp, info = self.kind(op["result"])
                slot = cpp if kind not in ("String",) else "std::string"
                out.append(f"    {slot} result{{}};")
                params.append(f"{{\"Result\", soap::TKind::{kind}, {info}, soap::TParamDir::Result, &result}}")
            out.append("    std::vector<soap::TParam> params{")
            out += [f"        {x}," for x in params]
            out.append("    };")
            out.append(f"    rio_.Invoke(info::{p}, {cstr(op['name'])}, params);")
            if op["result"]:
                kind, cpp, _ = self.kind(op["result"])
                if kind in ("Object", "DateTime", "Decimal"):
                    target = cpp[len("soap::TOwned<"):-1]
                    out.append(f"    return std::unique_ptr<{target}>(static_cast<{target}*>("
                               "result.Release().release()));")
                else:
                    out.append("    return result;")
            out.append("  }")
        out += ["", "private:", "  soap::THTTPRIO& rio_;", "};", "", "}  // namespace", ""]
        return out

    def source(self):
        u = self.name
        out = [f"// Generated by soap/tools/soapgen.py from soap/tables/{u}; do not edit.",
               f'#include "{u}.h"', "", "#include <iterator>", "", '#include "soap/HTTPRIO.h"', '#include "soap/TypeRegistry.h"', "",
               f"namespace {u} {{", "", "namespace info {"]
        for name in self.order:
            t = self.types[name]
            if t["kind"] in ("enum", "array", "text"):
                out += self.type_info(name, t)
        options = " | ".join(self.options) or "0"
        for port in self.ports:
            p = port["name"]
            out.append(f"constinit const soap::TIntfInfo {p}{{{cstr(u)}, {cstr(p)}, "
                       f"{cstr(port['guid'])}, [](soap::THTTPRIO& rio) -> "
                       f"std::unique_ptr<soap::IInvokable> {{ return std::make_unique<{p}Proxy>(rio); }}, "
                       f"{options}}};")
        out += ["}  // namespace info", ""]
        # The proxy classes must precede the interface info that makes them.
        idx = out.index("namespace info {")
        out[idx:idx] = [line for port in self.ports for line in self.proxy(port)]
        for port in self.ports:
            out.append(f"const soap::TIntfInfo& {port['name']}::Info() {{ return info::{port['name']}; }}")
        if self.ports:
            out.append("")
        if not self.functions:
            raise TableError(f"{self.dir}/registrations.tsv: no function")
        first = self.functions[0][0]
        # The registrations are data: each function hands its tables to the registries.
        out += ["namespace {", ""]
        bodies = []
        for fname, body in self.functions:
            tables, calls = self.function_body(fname, body)
            for t in tables:
                out += t + [""]
            bodies.append((fname, calls))
        out += ["}  // namespace", ""]
        for fname, calls in bodies:
            out.append(f"void {fname}() {{")
            if fname == first:
                out += ["  // Once per load, however often the unit's initialization is entered.",
                        "  static bool done = false;", "  if (done) return;", "  done = true;"]
            out += calls
            out += ["}", ""]
        out += [f"}}  // namespace {u}", ""]
        return "\n".join(out)


def write(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) < 3 or any("=" not in a for a in sys.argv[3:]):
        sys.exit(__doc__)
    try:
        unit = Unit(sys.argv[1], dict(a.split("=", 1) for a in sys.argv[3:]))
        os.makedirs(sys.argv[2], exist_ok=True)
        write(os.path.join(sys.argv[2], unit.name + ".h"), unit.header())
        write(os.path.join(sys.argv[2], unit.name + ".cpp"), unit.source())
        for i in range(1, unit.parts + 1):
            write(os.path.join(sys.argv[2], f"{unit.name}_Classes{i}.cpp"), unit.classes_part(i))
    except TableError as e:
        sys.exit(f"soapgen: {e}")


if __name__ == "__main__":
    main()
