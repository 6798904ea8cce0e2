// Walking a node list with BXMLNodes::GetItem in index order, as the readers walk their
// records: the time per item for lists of 1,000, 10,000 and 100,000 records, against a floor
// measured in the same run (the same records' libxml2 node set walked directly). A walk that
// costs the same per item keeps the ratio flat; a walk that counts from the start each time
// multiplies it by ten from one size to the next.
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_times.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"

namespace {

constexpr long kSizes[] = {1000, 10000, 100000};

// A dispatcher-like file of n records, with a comment among them every ten.
const std::string& records(long n) {
  static std::map<long, std::string> texts;
  std::string& text = texts[n];
  if (text.empty()) {
    text = "<DispatherXML><FileConfig>";
    for (long i = 0; i < n; ++i) {
      if (i % 10 == 0) text += "<!-- group -->";
      text += "<Info File_Name=\"f" + std::to_string(i) + ".xml\" IsDefault=\"0\"/>";
    }
    text += "</FileConfig></DispatherXML>";
  }
  return text;
}

void BM_LibXml2NodeSet(benchmark::State& state) {
  const std::string& text = records(state.range(0));
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  ctx->node = reinterpret_cast<xmlNodePtr>(doc);
  xmlXPathObjectPtr set = xmlXPathEvalExpression(
      reinterpret_cast<const xmlChar*>("DispatherXML/FileConfig/node()"), ctx);
  for (auto _ : state) {
    long elements = 0;
    for (int i = 0; i < set->nodesetval->nodeNr; ++i) {
      xmlNodePtr n = set->nodesetval->nodeTab[i];
      if (n->type == XML_ELEMENT_NODE) ++elements;
      benchmark::DoNotOptimize(n);
    }
    benchmark::DoNotOptimize(elements);
  }
  xmlXPathFreeObject(set);
  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
}

// One walk of GetItem over every element item, from a selection or from the child list.
void walk(benchmark::State& state, bool children) {
  BXML xml;
  xml.Initialize();
  vx::dom::load_xml(xml.GetDocPtr(), records(state.range(0)));
  BXMLNodes nodes;
  if (children) {
    BXMLNode config;
    xml.SelectSingleNode("DispatherXML/FileConfig", &config);
    config.GetChildren(&nodes);
  } else {
    xml.SelectNodes("DispatherXML/FileConfig/node()", &nodes);
  }
  const long count = nodes.GetNodeCounts();
  for (auto _ : state) {
    BXMLNode item;
    for (long i = 0; i < count; ++i) benchmark::DoNotOptimize(nodes.GetItem(i, &item));
  }
  if (count != state.range(0)) state.SkipWithError("the list lost records");
}

void BM_GetItemSelection(benchmark::State& state) { walk(state, false); }
void BM_GetItemChildList(benchmark::State& state) { walk(state, true); }

BENCHMARK(BM_LibXml2NodeSet)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_GetItemSelection)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_GetItemChildList)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

}  // namespace

int main(int argc, char** argv) {
  const vx::bench::BenchTimes t(&argc, argv);
  std::printf("GetItem walk, time per item as a ratio to the libxml2 node set's:\n");
  std::printf("%10s %12s %12s\n", "records", "selection", "child list");
  for (long n : kSizes) {
    const std::string arg = "/" + std::to_string(n);
    const double floor = t("BM_LibXml2NodeSet" + arg);
    if (floor <= 0) continue;
    std::printf("%10ld %12.1f %12.1f\n", n, t("BM_GetItemSelection" + arg) / floor,
                t("BM_GetItemChildList" + arg) / floor);
  }
  std::printf(
      "(the same per item at every size: flat; counting from the start: ten times more "
      "per row)\n");
  return 0;
}
