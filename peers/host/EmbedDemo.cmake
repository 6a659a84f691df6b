# Writes OUTPUT, a C++ source holding every *.sql file of DEMO_DIR (the demo database) and of
# DEMO_DIR/master (the demo's master database) as text, in file-name order.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Norva.cmake)
file(GLOB files ${DEMO_DIR}/*.sql)
norva_embed_sql(entries FILES ${files} DELIMITER norva_demo INDENT 6)
file(GLOB master_files ${DEMO_DIR}/master/*.sql)
norva_embed_sql(master_entries FILES ${master_files} DELIMITER norva_demo INDENT 6)
set(body "// Generated from peers/host/demo/*.sql; do not edit.\n#include \"peers/host/DemoData.h\"\n\nnamespace host {\n\nconst std::vector<DemoScript>& DemoScripts() {\n  static const std::vector<DemoScript> scripts = {\n")
string(APPEND body "${entries}  };\n  return scripts;\n}\n\n")
string(APPEND body "const std::vector<DemoScript>& MasterDemoScripts() {\n  static const std::vector<DemoScript> scripts = {\n")
string(APPEND body "${master_entries}  };\n  return scripts;\n}\n\n}  // namespace host\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
