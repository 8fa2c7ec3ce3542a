// Reading and writing a generated XML document of about 10 KB, 1 MB and
// 10 MB (the argument: its bodies): through a file (normal form) and through
// a string, side by side with pugixml on the same texts (a reference figure
// only).
#include "kest/utils/xml/xml.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A level-like tree: bodies with attributes, texts and nested shapes.
kest::CXmlNode* MakeDocument(int bodies)
{
    // The tree is handed over whole: the caller frees it through the root alone, as ~CDocument
    // does.
    kest::CXmlNode* root = kest::CXmlNode::CreateNewNode();
    root->SetName("Level");
    root->AddAttribute("version", kest::CAnyContainer(std::string("1.8.0")));
    for (int i = 0; i < bodies; ++i) {
        kest::CXmlNode* body = kest::CXmlNode::CreateNewNode();
        body->SetName("Body");
        body->AddAttribute("id", kest::CAnyContainer(i));
        body->AddAttribute("density", kest::CAnyContainer(1.5f));
        // A bare ampersand, or a double quote inside a double-quoted value, is not legal XML, so
        // every body makes the writers escape and the readers unescape.
        body->AddAttribute("name", kest::CAnyContainer(std::string("Body & \"friend\" ") +
                                                       std::to_string(i)));
        const char* fields[] = {"Position", "Angle", "Friction", "Restitution"};
        for (const char* field : fields) {
            kest::CXmlNode* child = kest::CXmlNode::CreateNewNode();
            child->SetName(field);
            // std::to_string gives a double six decimals, so body 3 gets the text "0.750000" in
            // each of its four fields.
            child->SetRawContent(std::to_string(i * 0.25));
            body->AddChild(child);
        }
        kest::CXmlNode* shape = kest::CXmlNode::CreateNewNode();
        shape->SetName("Shape");
        shape->AddAttribute("type", kest::CAnyContainer(std::string("polygon")));
        kest::CXmlNode* vertices = kest::CXmlNode::CreateNewNode();
        vertices->SetName("Vertices");
        vertices->SetRawContent("10 20 30 40 50 60 <x> 70 80");
        shape->AddChild(vertices);
        body->AddChild(shape);
        root->AddChild(body);
    }
    return root;
}

// One generated tree in each form the benchmarks need: nodes, both texts and a file on disk. All
// of it is made before a timed loop starts, so no benchmark pays for the generating. The
// benchmarks share it, so they must leave the tree, the texts and level.xml as they found them.
struct CDocument
{
    // 2900 bodies are about 1 MB in the normal form.
    explicit CDocument(int bodies)
    {
        root = MakeDocument(bodies);
        normal = kest::XmlNodeToString(root, false);
        compact = kest::XmlNodeToString(root, true);
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kest_xml_bench_XXXXXX";
        folder = mkdtemp(pattern);
        fileName = folder + "/level.xml";
        kest::WriteXmlFile(root, fileName);
    }
    ~CDocument()
    {
        kest::CXmlNode::FreeNode(root);
        std::remove(fileName.c_str());
        // rmdir takes only an empty folder. That is why level.xml goes first, and why the write
        // benchmarks remove their own target files when they finish.
        rmdir(folder.c_str());
    }
    kest::CXmlNode* root;
    // Also the byte count behind the throughput figures of the file benchmarks, which never ask
    // the disk for the file's size.
    std::string normal;
    std::string compact;
    std::string folder;
    std::string fileName;
};

// One document per size, made on first use and kept.
CDocument& Document(int bodies)
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count; the map keeps those calls from generating the tree again. Being static, it is
    // destroyed at normal exit, and that is when the temporary folders go.
    static std::map<int, std::unique_ptr<CDocument>> documents;
    std::unique_ptr<CDocument>& document = documents[bodies];
    // The lookup above inserts an empty pointer for a new size, and this fills it. The first call
    // with 2900 builds the document, later ones return the same object.
    if (!document) document.reset(new CDocument(bodies));
    return *document;
}

// Argument 0 is the body count in every benchmark here. Those with a second argument read it
// themselves as range(1), a flag of 0 or 1.
int Bodies(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The sizes: about 10 KB, 1 MB and 10 MB.
void Sizes(benchmark::internal::Benchmark* b) { b->ArgName("bodies")->Arg(29)->Arg(2900)->Arg(29000); }

// The sizes, each in the normal and the compact form.
void SizesAndForms(benchmark::internal::Benchmark* b)
{
    // The product of three sizes and two forms makes six runs, from {29, 0} to {29000, 1}.
    b->ArgNames({"bodies", "compact"})->ArgsProduct({{29, 2900, 29000}, {0, 1}});
}

void BM_ReadFile(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    for (auto _ : state) {
        kest::CXmlNode* root = kest::XmlReadFile(doc.fileName);
        benchmark::DoNotOptimize(root);
        // Freeing lies inside the timed loop, so the figure covers a tree's whole life. The
        // pugixml readers match this, as their document is destroyed at the end of each pass.
        kest::CXmlNode::FreeNode(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.normal.size()));
}
BENCHMARK(BM_ReadFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    const std::string target = doc.folder + "/written.xml";
    // Every pass writes to the same name, so from the second pass on there is an old file to
    // replace.
    for (auto _ : state) benchmark::DoNotOptimize(kest::WriteXmlFile(doc.root, target));
    std::remove(target.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.normal.size()));
}
BENCHMARK(BM_WriteFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_ReadCompactString(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    for (auto _ : state) {
        kest::CXmlNode* root = kest::XmlReadString(doc.compact);
        benchmark::DoNotOptimize(root);
        kest::CXmlNode::FreeNode(root);
    }
    // Counted on the compact text, which is what was parsed; the MB/s here and in BM_ReadFile
    // therefore have different bases, and the times compare more directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.compact.size()));
}
BENCHMARK(BM_ReadCompactString)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_WriteString(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    const bool compact = state.range(1) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = kest::XmlNodeToString(doc.root, compact);
        // The tree does not change between passes, so the size from the last pass holds for all of
        // them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteString)->Apply(SizesAndForms)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// pugixml on the same texts, as the reference figure.

struct CPugiDocument
{
    explicit CPugiDocument(int bodies)
    {
        CDocument& doc = Document(bodies);
        // With its default options pugixml drops text that is only white space, so the indentation
        // of the normal form does not enter the tree. The same tree can then be saved in either
        // form. load_buffer works on its own copy of the text, so doc.normal stays untouched.
        tree.load_buffer(doc.normal.data(), doc.normal.size());
    }
    pugi::xml_document tree;
};

CPugiDocument& PugiDocument(int bodies)
{
    // A separate cache from Document's, so that a pugixml tree is built only for the sizes the
    // pugixml write benchmarks use, and its parsing stays out of their loops.
    static std::map<int, std::unique_ptr<CPugiDocument>> documents;
    std::unique_ptr<CPugiDocument>& document = documents[bodies];
    if (!document) document.reset(new CPugiDocument(bodies));
    return *document;
}

void BM_Pugi_ReadFile(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    for (auto _ : state) {
        // A new document for each pass, so that no pass gains from memory left by the one before.
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_file(doc.fileName.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.normal.size()));
}
BENCHMARK(BM_Pugi_ReadFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_Pugi_ReadCompactString(benchmark::State& state)
{
    CDocument& doc = Document(Bodies(state));
    for (auto _ : state) {
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_buffer(doc.compact.data(), doc.compact.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.compact.size()));
}
BENCHMARK(BM_Pugi_ReadCompactString)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// Appends to one string, as XmlNodeToString does: no stream and no copy of
// the text after it is written.
struct CPugiStringWriter : pugi::xml_writer
{
    explicit CPugiStringWriter(std::string& text) : out(text) {}
    // pugixml hands the text over in pieces as its buffer fills, so each call must append and not
    // assign.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    // Held by reference: the string must outlive the writer and holds the result after save
    // returns.
    std::string& out;
};

void BM_Pugi_WriteString(benchmark::State& state)
{
    pugi::xml_document& tree = PugiDocument(Bodies(state)).tree;
    const bool compact = state.range(1) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        // Its best case: room for the whole text from the start.
        text.reserve(Document(Bodies(state)).normal.size());
        CPugiStringWriter writer(text);
        // format_raw writes neither indentation nor line breaks, so the indent string plays no
        // part in the compact form.
        if (compact) tree.save(writer, "", pugi::format_raw);
        else tree.save(writer, "  ", pugi::format_indent);
        // The size of pugixml's own output, so its rate rests on what it wrote and not on the
        // length of our writer's text.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Pugi_WriteString)->Apply(SizesAndForms)->Unit(benchmark::kMillisecond);

// Our writer makes the file durable before it replaces the old one; the
// second figure gives pugixml the same fsync.
void BM_Pugi_WriteFile(benchmark::State& state)
{
    pugi::xml_document& tree = PugiDocument(Bodies(state)).tree;
    const std::string target = Document(Bodies(state)).folder + "/pugi.xml";
    const bool durable = state.range(1) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.save_file(target.c_str(), "  "));
        if (durable) {
            // save_file has closed its file by now, so it is opened again just for the sync. fsync
            // flushes the file's data whichever descriptor wrote it, so a read-only one will do.
            const int fd = ::open(target.c_str(), O_RDONLY);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    }
    std::remove(target.c_str());
    // Uses the same byte count as BM_WriteFile, so the two rates differ only by time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document(Bodies(state)).normal.size()));
}
BENCHMARK(BM_Pugi_WriteFile)
    ->ArgNames({"bodies", "durable"})
    ->ArgsProduct({{29, 2900, 29000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
