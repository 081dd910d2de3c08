#include "viewer/pdf/ContentWalker.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "viewer/pdf/ContentStream.h"
#include "viewer/pdf/ImageReader.h"
#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

struct FormContents {
    struct Walked {
        std::unique_ptr<PageContent> content;  // null when the form could not be walked
        std::string error;
        bool limit = false;
    };
    FormContents() = default;
    FormContents(const FormContents&) = delete;
    FormContents& operator=(const FormContents&) = delete;
    ~FormContents() {
        walked.clear();
        for (pdf_obj* obj : held) {
            pdf_drop_obj(muContext(), obj);
        }
    }

    // Keeps obj for as long as the page's tree lives, once however many forms refer to it:
    // MuPDF counts references in 16 bits, and a keep for every form drawn from the same
    // resources would overflow the count and leave the objects never freed.
    pdf_obj* hold(const DocumentRef& of, pdf_obj* obj) {
        if (obj != nullptr && held.insert(obj).second) {
            pdf_keep_obj(muContext(), obj);
            doc = of;
        }
        return obj;
    }

    // By object number; a form that is no indirect object (no valid file has one) by element.
    std::map<std::pair<int, const void*>, Walked> walked;
    // The page's content limit holds for its forms too: what the page and the forms walked so
    // far have left of it.
    std::uint64_t contentLeft = 0;

  private:
    DocumentRef doc;  // what the held objects belong to, until they are dropped
    std::unordered_set<pdf_obj*> held;
};

// What a form needs to be walked later: its stream, and the resources in force where it is
// drawn, which a form without resources of its own uses (as old files expect). The objects are
// held by the page's form contents, which must be alive to use them.
class FormSource {
  public:
    FormSource(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired, pdf_obj* xobject,
               pdf_obj* drawnWith, const std::shared_ptr<FormContents>& contents)
        : doc(std::move(doc)),
          unrepaired(std::move(unrepaired)),
          xobject(contents->hold(this->doc, xobject)),
          inheritedResources(contents->hold(this->doc, drawnWith)),
          contents(contents) {}
    FormSource(const FormSource&) = delete;
    FormSource& operator=(const FormSource&) = delete;

    DocumentRef doc;
    std::shared_ptr<UnrepairedHandle> unrepaired;  // for the images the form draws
    pdf_obj* xobject;
    pdf_obj* inheritedResources;
    std::weak_ptr<FormContents> contents;  // the page's, which owns this source's element
};

namespace {

namespace obj = objects;

struct Operand {
    enum class Kind { Number, Name, Other } kind;
    double number = 0;
    std::string name;
};

struct InlineImageRead {
    pdf_obj* dict = nullptr;
    fz_image* image = nullptr;  // null when MuPDF could not read the data
    int foundEnd = 0;
};

// BI has been read: parses the dictionary up to ID, lets MuPDF read the data and skips to EI.
// C only, run under guarded; whatever it sets in out belongs to the caller even if it fails.
void readInlineImageData(fz_context* ctx, pdf_document* doc, pdf_obj* resources, fz_stream* stm,
                         pdf_lexbuf* buf, InlineImageRead* out) {
    out->dict = pdf_parse_dict(ctx, doc, stm, buf);
    int ch = fz_read_byte(ctx, stm);  // the single white-space byte after ID
    if (ch == '\r' && fz_peek_byte(ctx, stm) == '\n') {
        fz_read_byte(ctx, stm);
    }
    fz_try(ctx) {
        out->image = pdf_load_inline_image(ctx, doc, resources, out->dict, stm);
    }
    fz_catch(ctx) {
        out->image = nullptr;
    }
    // EI followed by white space or a delimiter ends the data.
    ch = fz_read_byte(ctx, stm);
    while (ch != EOF) {
        if (ch == 'E') {
            ch = fz_read_byte(ctx, stm);
            if (ch == 'I') {
                int next = fz_peek_byte(ctx, stm);
                if (next <= 32 || next == EOF || next == '<' || next == '/') {
                    out->foundEnd = 1;
                    break;
                }
            }
            continue;
        }
        ch = fz_read_byte(ctx, stm);
    }
}

// Deeper nesting is no real document's: q beyond it is not saved (its Q restores nothing) and
// marked content beyond it gives no container (its EMC closes nothing). The tree's readers
// recurse into containers, so their depth must stay small.
constexpr std::size_t kMaxSavedStates = 1 << 16;
constexpr std::size_t kMaxMarkedContentDepth = 1 << 10;

// The heap an element takes in the tree, roughly: what the memory budget is charged for it.
std::uint64_t footprint(const Element& element) {
    constexpr std::uint64_t kOverhead = 32;  // allocation header and the slot in its list
    std::uint64_t bytes = kOverhead;
    if (element.kind == ElementKind::Image) {
        const auto& image = static_cast<const ImageElement&>(element);
        bytes += sizeof(ImageElement);
        if (image.hasDetails()) {
            bytes += sizeof(ImageDetails) + kOverhead + image.decode().capacity() * sizeof(float) +
                     image.intent().capacity() + image.refusal().capacity() +
                     image.matte().capacity() * sizeof(float);
        }
        if (image.alphaMask()) {
            bytes += footprint(*image.alphaMask());  // made for this element alone
        }
        if (image.colorSpace) {
            bytes += image.colorSpace->family.capacity() + image.colorSpace->baseFamily.capacity() +
                     image.colorSpace->table.capacity();
        }
    } else if (element.kind == ElementKind::Container) {
        bytes +=
            sizeof(ContainerElement) + static_cast<const ContainerElement&>(element).tag.capacity();
    } else if (element.kind == ElementKind::Form) {
        bytes += sizeof(FormElement) + sizeof(FormSource) + kOverhead;
    } else {
        bytes += sizeof(Element);
    }
    return bytes;
}

bool isPathPainting(std::string_view op) {
    static constexpr std::string_view kOps[] = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*"};
    for (std::string_view k : kOps) {
        if (op == k) {
            return true;
        }
    }
    return false;
}

class Walker {
  public:
    Walker(const DocumentRef& doc, const std::shared_ptr<UnrepairedHandle>& unrepaired,
           pdf_obj* resources, const PageContentStream& contents,
           std::shared_ptr<FormContents> forms)
        : doc_(doc),
          unrepaired_(unrepaired),
          resources_(resources),
          contents_(contents),
          forms_(std::move(forms)),
          stm_(contents.stream()),
          content_(std::make_unique<PageContent>()),
          shared_(doc, unrepaired) {
        targets_.push_back(content_.get());
        // The size given is the inline buffer's own; longer tokens grow it on the heap.
        guarded([&](fz_context* ctx) { pdf_lexbuf_init(ctx, &buf_, PDF_LEXBUF_SMALL); });
    }

    ~Walker() { pdf_lexbuf_fin(muContext(), &buf_); }

    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Throws PdfLimitError when a limit cut the walk short: what was found is not the page.
    std::unique_ptr<PageContent> run() {
        try {
            while (step()) {
            }
        } catch (const PdfLimitError&) {
            throw;
        } catch (const PdfError&) {
            // damaged content: keep what was found before
        }
        if (contents_.cutAtLimit()) {
            throw PdfLimitError(contentLimitMessage());
        }
        if (contents_.starved()) {
            throw PdfLimitError(memoryLimitMessage());
        }
        return std::move(content_);
    }

  private:
    // One token; false at the end of the content.
    bool step() {
        pdf_token tok =
            guardedValue<pdf_token>([&](fz_context* ctx) { return pdf_lex(ctx, stm_, &buf_); });
        switch (tok) {
            case PDF_TOK_EOF:
                return false;
            case PDF_TOK_INT:
                push(Operand{Operand::Kind::Number, static_cast<double>(buf_.i), {}});
                break;
            case PDF_TOK_REAL:
                push(Operand{Operand::Kind::Number, buf_.f, {}});
                break;
            case PDF_TOK_NAME:
                push(Operand{Operand::Kind::Name, 0, std::string(buf_.scratch)});
                break;
            case PDF_TOK_OPEN_ARRAY:
            case PDF_TOK_OPEN_DICT:
                skipComposite(tok == PDF_TOK_OPEN_ARRAY);
                push(Operand{Operand::Kind::Other, 0, {}});
                break;
            case PDF_TOK_KEYWORD:
                operate(std::string_view(buf_.scratch));
                operands_.clear();
                break;
            case PDF_TOK_ERROR:
                operands_.clear();  // garbage between operators: forget the pending operands
                break;
            default:
                push(Operand{Operand::Kind::Other, 0, {}});
                break;
        }
        return true;
    }

    void push(Operand operand) {
        // Operators take at most a handful of operands; a run of garbage must not grow this.
        // Dropping the older half at once keeps a long run linear.
        if (operands_.size() >= 64) {
            operands_.erase(operands_.begin(), operands_.begin() + 32);
        }
        operands_.push_back(std::move(operand));
    }

    void skipComposite(bool array) {
        pdf_obj* value = guardedValue<pdf_obj*>([&](fz_context* ctx) {
            return array ? pdf_parse_array(ctx, doc_.get(), stm_, &buf_)
                         : pdf_parse_dict(ctx, doc_.get(), stm_, &buf_);
        });
        pdf_drop_obj(muContext(), value);
    }

    // Every token of the content passes here: views, not copies.
    void operate(std::string_view op) {
        if (op == "q") {
            if (stack_.size() < kMaxSavedStates) {
                stack_.push_back(ctm_);
            } else {
                ++unsavedStates_;
            }
        } else if (op == "Q") {
            if (unsavedStates_ > 0) {
                --unsavedStates_;
            } else if (!stack_.empty()) {  // an unbalanced Q is ignored
                ctm_ = stack_.back();
                stack_.pop_back();
            }
        } else if (op == "cm") {
            concatOperands();
        } else if (op == "Do") {
            if (const Operand* n = lastOperand(Operand::Kind::Name)) {
                drawXObject(n->name);
            }
        } else if (op == "BI") {
            inlineImage();
        } else if (op == "BMC" || op == "BDC") {
            beginMarkedContent();
        } else if (op == "EMC") {
            if (unopenedContainers_ > 0) {
                --unopenedContainers_;
            } else if (targets_.size() > 1) {  // an EMC without its BMC/BDC is ignored
                targets_.pop_back();
            }
        } else if (op == "BT") {
            add(std::make_unique<Element>(ElementKind::Text));
        } else if (op == "sh") {
            add(std::make_unique<Element>(ElementKind::Shading));
        } else if (isPathPainting(op)) {
            add(std::make_unique<Element>(ElementKind::Path));
        }
    }

    const Operand* lastOperand(Operand::Kind kind) const {
        return !operands_.empty() && operands_.back().kind == kind ? &operands_.back() : nullptr;
    }

    void concatOperands() {
        // A malformed cm (too few or non-numeric operands) leaves the CTM as it was.
        if (operands_.size() < 6) {
            return;
        }
        double v[6];
        for (int i = 0; i < 6; ++i) {
            const Operand& o = operands_[operands_.size() - 6 + i];
            if (o.kind != Operand::Kind::Number) {
                return;
            }
            v[i] = o.number;
        }
        ctm_ = concat(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}, ctm_);
    }

    void add(std::unique_ptr<Element> element) {
        element->ctm = ctm_;
        if (!content_->charge.add(footprint(*element))) {
            throw PdfLimitError(memoryLimitMessage());
        }
        targets_.back()->elements.push_back(std::move(element));
    }

    void beginMarkedContent() {
        if (targets_.size() > kMaxMarkedContentDepth) {
            ++unopenedContainers_;
            return;
        }
        auto container = std::make_unique<ContainerElement>();
        for (const Operand& o : operands_) {
            if (o.kind == Operand::Kind::Name) {
                container->tag = o.name;
                break;
            }
        }
        PageContent* inner = &container->content;
        add(std::move(container));
        targets_.push_back(inner);
    }

    void drawXObject(const std::string& name) {
        pdf_obj* xobject = obj::get(obj::get(resources_, "XObject"), name.c_str());
        ParsedForUse parsed(doc_.get(), xobject);
        auto subtype = obj::name(obj::get(xobject, "Subtype"));
        if (xobject == nullptr || !subtype) {
            return;  // a missing resource draws nothing
        }
        if (*subtype == "Image") {
            // Its element holds all the tree needs of it: the dictionary goes again.
            addImageXObject(xobject);
            parsed.done();
        } else if (*subtype == "Form") {
            add(formXObject(xobject));
        } else {
            add(std::make_unique<Element>(ElementKind::Other));
        }
    }

    // A form drawn again shares its source: MuPDF counts references to an object in 16 bits,
    // and tens of thousands of draws each keeping the form would overflow the count and leave
    // the object (and what it holds) never freed.
    std::unique_ptr<FormElement> formXObject(pdf_obj* xobject) {
        auto form = std::make_unique<FormElement>();
        form->objectNumber = obj::objectNumber(xobject);
        form->matrix = formMatrix(xobject);
        std::shared_ptr<const FormSource>* shared = nullptr;
        if (form->objectNumber > 0) {
            shared = &formSources_[form->objectNumber];
        }
        if (shared != nullptr && *shared) {
            form->source = *shared;
        } else {
            form->source =
                std::make_shared<FormSource>(doc_, unrepaired_, xobject, resources_, forms_);
            if (shared != nullptr) {
                *shared = form->source;
            }
        }
        return form;
    }

    // A /Matrix that is not six numbers is the identity, as for a form without one.
    static Matrix formMatrix(pdf_obj* xobject) {
        pdf_obj* array = obj::get(xobject, "Matrix");
        if (!obj::isArray(array) || obj::arrayLength(array) != 6) {
            return Matrix{};
        }
        double v[6];
        for (int i = 0; i < 6; ++i) {
            pdf_obj* item = obj::arrayItem(array, i);
            if (!obj::isNumber(item)) {
                return Matrix{};
            }
            v[i] = obj::real(item);
        }
        return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }

    // An image drawn again is the same element at another place: read it once per walk. It
    // is remembered only once the tree holds it (the tree outlives the walk), so an add that
    // fails leaves nothing pointing at the freed element.
    void addImageXObject(pdf_obj* xobject) {
        int num = obj::objectNumber(xobject);
        auto found = num > 0 ? images_.find(num) : images_.end();
        if (found != images_.end()) {
            auto copy = std::make_unique<ImageElement>(*found->second);
            if (copy->alphaMask()) {
                // A mask names the image its problems are told against: this drawing's own.
                auto mask = std::make_shared<ImageElement>(*copy->alphaMask());
                mask->editDetails().maskOf = copy.get();
                copy->editDetails().alphaMask = std::move(mask);
            }
            add(std::move(copy));
            return;
        }
        auto image = readImageXObject(shared_, xobject, resources_);
        const ImageElement* read = image.get();
        add(std::move(image));
        if (num > 0) {
            images_[num] = read;
        }
    }

    void inlineImage() {
        InlineImageRead read;
        bool ok = true;
        const std::uint64_t refusals = memoryRefusalsOnThisThread();
        try {
            guarded([&](fz_context* ctx) {
                readInlineImageData(ctx, doc_.get(), resources_, stm_, &buf_, &read);
            });
        } catch (const PdfLimitError&) {
            release(read);
            throw;
        } catch (const PdfError&) {
            ok = false;
        }
        // MuPDF gives up loading the data quietly; samples it could not load for want of
        // memory are refused, not zeros.
        bool starved = read.image == nullptr && memoryRefusalsOnThisThread() != refusals;
        if (read.dict != nullptr) {
            try {
                auto image = readInlineImage(shared_, read.dict, resources_, read.image);
                if (starved && image->refusal().empty()) {
                    image->editDetails().refusal = memoryLimitMessage();
                    image->refusedByLimit = true;
                }
                add(std::move(image));
            } catch (...) {
                release(read);
                throw;
            }
        }
        release(read);
        if (!ok || !read.foundEnd) {
            throw PdfError("content stream ends inside an inline image");
        }
    }

    static void release(InlineImageRead& read) {
        fz_drop_image(muContext(), read.image);
        pdf_drop_obj(muContext(), read.dict);
        read.image = nullptr;
        read.dict = nullptr;
    }

    const DocumentRef& doc_;
    const std::shared_ptr<UnrepairedHandle>& unrepaired_;
    pdf_obj* resources_;
    const PageContentStream& contents_;
    std::shared_ptr<FormContents> forms_;
    fz_stream* stm_;
    pdf_lexbuf buf_;
    std::unique_ptr<PageContent> content_;
    std::vector<PageContent*> targets_;   // the innermost open marked-content sequence last
    std::size_t unopenedContainers_ = 0;  // BMC/BDC past the depth limit, not yet closed
    std::vector<Operand> operands_;
    Matrix ctm_;
    std::vector<Matrix> stack_;
    std::size_t unsavedStates_ = 0;                        // q past the limit, not yet restored
    std::unordered_map<int, const ImageElement*> images_;  // by object number
    std::unordered_map<int, std::shared_ptr<const FormSource>> formSources_;  // by object number
    ImageSharing shared_;
};

}  // namespace

Matrix concat(const Matrix& m, const Matrix& ctm) {
    return Matrix{m.a * ctm.a + m.b * ctm.c,         m.a * ctm.b + m.b * ctm.d,
                  m.c * ctm.a + m.d * ctm.c,         m.c * ctm.b + m.d * ctm.d,
                  m.e * ctm.a + m.f * ctm.c + ctm.e, m.e * ctm.b + m.f * ctm.d + ctm.f};
}

std::unique_ptr<PageContent> walkPageContent(const DocumentRef& doc,
                                             const std::shared_ptr<UnrepairedHandle>& unrepaired,
                                             pdf_obj* page) {
    pdf_obj* resources = nullptr;
    pdf_obj* contents = nullptr;
    guarded([&](fz_context* ctx) {
        resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    });
    auto forms = std::make_shared<FormContents>();
    const std::uint64_t limit = decodeLimits().contentBytes;
    PageContentStream stream(doc, contents, limit);
    std::unique_ptr<PageContent> content;
    if (stream.stream() == nullptr) {
        content = std::make_unique<PageContent>();
    } else {
        Walker walker(doc, unrepaired, resources, stream, forms);
        content = walker.run();
    }
    forms->contentLeft = stream.bytesLeft(limit);
    content->forms = std::move(forms);
    return content;
}

namespace {

std::unique_ptr<PageContent> walkForm(const FormSource& source,
                                      const std::shared_ptr<FormContents>& forms) {
    pdf_obj* resources = obj::get(source.xobject, "Resources");
    if (!obj::isDict(resources)) {
        resources = source.inheritedResources;
    }
    PageContentStream stream(source.doc, source.xobject, forms->contentLeft);
    if (stream.stream() == nullptr) {
        return std::make_unique<PageContent>();
    }
    // Charged whether the walk completes or not: a form refused at the limit has used it up.
    struct Charge {
        FormContents& forms;
        const PageContentStream& stream;
        ~Charge() { forms.contentLeft = stream.bytesLeft(forms.contentLeft); }
    } charge{*forms, stream};
    Walker walker(source.doc, source.unrepaired, resources, stream, forms);
    return walker.run();
}

}  // namespace

namespace {

std::pair<int, const void*> formKey(const FormElement& form) {
    return {form.objectNumber, form.objectNumber > 0 ? nullptr : &form};
}

}  // namespace

const PageContent* walkedFormContent(const FormElement& form) {
    const FormSource* source = form.source.get();
    const std::shared_ptr<FormContents> forms = source ? source->contents.lock() : nullptr;
    if (!forms) {
        return nullptr;
    }
    auto found = forms->walked.find(formKey(form));
    return found != forms->walked.end() ? found->second.content.get() : nullptr;
}

const PageContent& formContent(const FormElement& form) {
    const FormSource* source = form.source.get();
    const std::shared_ptr<FormContents> forms = source ? source->contents.lock() : nullptr;
    if (!forms) {
        throw PdfError("the form's page is no longer open");
    }
    const std::pair<int, const void*> key = formKey(form);
    auto [at, fresh] = forms->walked.try_emplace(key);
    FormContents::Walked& walked = at->second;
    if (fresh) {
        // No other form is walked meanwhile: a walk only records the forms it meets.
        try {
            walked.content = walkForm(*source, forms);
        } catch (const PdfLimitError& e) {
            walked.error = e.what();
            walked.limit = true;
        } catch (const PdfError& e) {
            walked.error = e.what();
        } catch (...) {
            forms->walked.erase(at);  // out of memory: the next draw may try again
            throw;
        }
    }
    if (!walked.content) {
        if (walked.limit) {
            throw PdfLimitError(walked.error);
        }
        throw PdfError(walked.error);
    }
    return *walked.content;
}

}  // namespace viewer::pdf
