// Mutations of a level text that keep it XML, so that the level reader sees
// a whole document: a number given another value, an element dropped,
// doubled or swapped with a sibling. The same seed gives the same mutant, so
// the level tests run the fuzz target's own mutants.
#ifndef FUZZ_LEVELMUTATOR_H
#define FUZZ_LEVELMUTATOR_H

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlwriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kest_fuzz {

// Turns a seed into a repeatable chain of edits on a level text. Each round parses the text, draws
// a kind of edit and a node for it, and records both in a plan. It then builds a second tree from
// the first with that one edit applied and writes it out as text. The parsed tree is left
// unchanged, and the plan points into it, so it must outlive the copying. All draws share one
// generator state, so adding, removing or reordering a draw changes the mutants a seed gives.
class CLevelMutator
{
public:
    explicit CLevelMutator(uint32_t seed) : myState(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // One to three mutations of the text; the text itself when it is no XML.
    std::string Mutate(const std::string& text)
    {
        std::string out = text;
        const int count = 1 + static_cast<int>(Next() % 3);
        // Each round parses the last round's output afresh, so edits can build on each other; a
        // round that finds nothing to edit passes its text on.
        for (int i = 0; i < count; ++i) out = MutateOnce(out);
        return out;
    }

private:
    // Drawn by casting Next() % 4, so the values must stay 0 to 3 and that divisor must match
    // their count.
    enum EKind { NUMBER, DROP, DOUBLE, SWAP };

    uint64_t Next()
    {
        // splitmix64: small, and the same on every machine.
        uint64_t z = (myState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Zero is answered without a draw, which avoids a modulo by zero; callers that index with the
    // result check for an empty list first.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

    // The whole text must be used up by strtod: "1.5" passes, while "12px" stops at the "p" and
    // fails.
    static bool IsNumber(const std::string& text)
    {
        if (text.empty() || text.size() > 40) return false;
        char* end = nullptr;
        std::strtod(text.c_str(), &end);
        return end && *end == '\0';
    }

    // Values a designer, an editor or a damaged file might give.
    std::string RandomNumber()
    {
        char buffer[64];
        switch (Next() % 8) {
        case 0: return "0";
        // The cast comes before the subtraction, since an unsigned 3 - 10 would wrap; the range is
        // -10 to 10.
        case 1: std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(Below(21)) - 10); break;
        case 2: std::snprintf(buffer, sizeof buffer, "0.%02d", static_cast<int>(Below(100))); break;
        case 3: std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(Next() % 1000000) / 1e4 - 50); break;
        case 4: std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(Next() % 1000000) / 1e6); break;
        case 5: std::snprintf(buffer, sizeof buffer, "-%.3g", static_cast<double>(Next() % 1000) / 100); break;
        case 6: std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(Next() % 10000) * 10); break;
        default: std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(Next() % 7000) / 1000 - 3.5); break;
        }
        return buffer;
    }

    // Pointers are borrowed from the parsed tree, and a null target means the round changes
    // nothing.
    struct CPlan
    {
        EKind kind = NUMBER;
        const kest::CXmlNode* target = nullptr;
        const kest::CXmlNode* other = nullptr; // swap partner
        int attribute = -1;                    // number: -1 for the content
        std::string value;
    };

    // Lists descendants, parents before children, but not the starting node, so the root is not
    // itself picked for an edit.
    static void Collect(const kest::CXmlNode* node, std::vector<const kest::CXmlNode*>& nodes)
    {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            nodes.push_back(node->GetChild(i));
            Collect(node->GetChild(i), nodes);
        }
    }

    std::string MutateOnce(const std::string& text)
    {
        kest::CXmlNode* root = kest::XmlReadString(text);
        if (!root) return text;
        std::vector<const kest::CXmlNode*> nodes;
        Collect(root, nodes);
        CPlan plan;
        plan.kind = static_cast<EKind>(Next() % 4);
        if (plan.kind == NUMBER) {
            std::vector<std::pair<const kest::CXmlNode*, int> > numbers;
            for (const kest::CXmlNode* node : nodes) {
                for (int a = 0; a < node->GetAttributeCount(); ++a)
                    if (IsNumber(node->GetAttributeText(a))) numbers.emplace_back(node, a);
                // Content counts only in nodes without children; -1 marks it apart from attribute
                // indexes, which start at 0.
                if (node->GetChildCount() == 0 && IsNumber(node->GetContent())) numbers.emplace_back(node, -1);
            }
            if (!numbers.empty()) {
                const auto& chosen = numbers[Below(numbers.size())];
                plan.target = chosen.first;
                plan.attribute = chosen.second;
                plan.value = RandomNumber();
            }
        } else if (!nodes.empty()) {
            plan.target = nodes[Below(nodes.size())];
            if (plan.kind == SWAP) {
                const kest::CXmlNode* parent = plan.target->GetParent();
                if (parent && parent->GetChildCount() > 1) plan.other = parent->GetChild(static_cast<int>(Below(parent->GetChildCount())));
                // The partner is drawn from all the siblings, the target included; drawing the
                // target itself cancels the swap, as happens for about half the draws between two
                // siblings.
                if (!plan.other || plan.other == plan.target) plan.target = nullptr;
            }
        }
        std::string out = text;
        if (plan.target) {
            kest::CXmlNode* copy = Copy(root, plan);
            out = kest::XmlNodeToString(copy);
            kest::CXmlNode::FreeNode(copy);
        }
        // Freed only now, because the plan and the node list point into this tree until the copy
        // is made.
        kest::CXmlNode::FreeNode(root);
        return out;
    }

    // Recognises the planned nodes by address, not by name or content, so identical siblings stay
    // distinct.
    static kest::CXmlNode* CopyOne(const kest::CXmlNode* node, const CPlan& plan)
    {
        kest::CXmlNode* copy = kest::CXmlNode::CreateNewNode();
        copy->SetName(node->GetName());
        const bool number = plan.kind == NUMBER && node == plan.target;
        for (int a = 0; a < node->GetAttributeCount(); ++a)
            copy->AddAttributeText(node->GetAttributeName(a),
                                   number && a == plan.attribute ? plan.value : node->GetAttributeText(a));
        copy->SetRawContent(number && plan.attribute < 0 ? plan.value : node->GetContent());
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (plan.kind == DROP && child == plan.target) continue;
            // With children A, B, C and a swap of A and C, the copy gets C, B, A; the else keeps a
            // child just exchanged from being exchanged back.
            if (plan.kind == SWAP && child == plan.target)
                child = plan.other;
            else if (plan.kind == SWAP && child == plan.other)
                child = plan.target;
            copy->AddChild(CopyOne(child, plan));
            // The second copy is built separately, so the two twins share no nodes when the tree
            // is freed.
            if (plan.kind == DOUBLE && child == plan.target) copy->AddChild(CopyOne(child, plan));
        }
        return copy;
    }
    static kest::CXmlNode* Copy(const kest::CXmlNode* root, const CPlan& plan) { return CopyOne(root, plan); }

    uint64_t myState;
};

} // namespace kest_fuzz

#endif
