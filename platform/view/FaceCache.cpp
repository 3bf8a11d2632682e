#include "platform/view/FaceCache.h"

#include <hb-ft.h>

#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>

namespace {

// Where HarfBuzz's face takes its tables from: the FreeType face's, each copied once
// when HarfBuzz first asks for it and counted while HarfBuzz holds it.
struct TableSource
{
    FT_Face ft;
    qint64 *bytes;
    qint64 largest;
};

struct HeldTable
{
    void *data;
    qint64 length;
    qint64 *bytes;
};

hb_blob_t *referenceTable(hb_face_t *, hb_tag_t tag, void *userData)
{
    const auto *source = static_cast<const TableSource *>(userData);
    FT_ULong length = 0;
    // Tag 0 asks for the whole file, which is never read into memory.
    if (tag == 0 || FT_Load_Sfnt_Table(source->ft, tag, 0, nullptr, &length) != 0 || length == 0 ||
        qint64(length) > source->largest)
        return nullptr;
    void *data = std::malloc(length);
    if (!data)
        return nullptr;
    if (FT_Load_Sfnt_Table(source->ft, tag, 0, static_cast<FT_Byte *>(data), &length) != 0) {
        std::free(data);
        return nullptr;
    }
    auto *held = new HeldTable{data, qint64(length), source->bytes};
    *held->bytes += held->length;
    return hb_blob_create(static_cast<const char *>(data), unsigned(length),
                          HB_MEMORY_MODE_READONLY, held, [](void *p) {
                              auto *table = static_cast<HeldTable *>(p);
                              *table->bytes -= table->length;
                              std::free(table->data);
                              delete table;
                          });
}

// HarfBuzz's face of the FreeType face, its tables counted into bytes.
HarfBuzzHandles::Face countedFace(FT_Face ft, qint64 *bytes, qint64 largest)
{
    if (FT_Reference_Face(ft) != 0)
        return nullptr;
    auto *source = new TableSource{ft, bytes, largest};
    HarfBuzzHandles::Face face(hb_face_create_for_tables(referenceTable, source, [](void *p) {
        auto *s = static_cast<TableSource *>(p);
        FT_Done_Face(s->ft);
        delete s;
    }));
    hb_face_set_index(face.get(), unsigned(ft->face_index & 0xFFFF));
    hb_face_set_upem(face.get(), ft->units_per_EM);
    return face;
}

} // namespace

FaceCache::FaceCache(int capacity, qint64 maxTableBytes, qint64 largestTable)
    : m_capacity(std::max(2, capacity)), m_maxTableBytes(maxTableBytes),
      m_largestTable(largestTable)
{}

FaceCache::~FaceCache()
{
    // Faces before the library they belong to.
    clear();
}

FT_Library FaceCache::library()
{
    if (!m_library) {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0)
            return nullptr;
        m_library.reset(raw);
    }
    return m_library.get();
}

int FaceCache::idOf(const QByteArray &file, int index)
{
    const Key key{file, index};
    auto it = m_ids.constFind(key);
    if (it == m_ids.constEnd())
        it = m_ids.insert(key, int(m_ids.size()) + 1);
    return *it;
}

FaceCache::Face *FaceCache::open(const QByteArray &file, int index)
{
    const Key key{file, index};
    auto found = m_byKey.constFind(key);
    if (found != m_byKey.constEnd()) {
        m_faces.splice(m_faces.begin(), m_faces, *found);
        return &m_faces.front();
    }
    FT_Library lib = library();
    if (!lib || file.isEmpty())
        return nullptr;
    ++m_opened;
    FaceFile opened(lib, file, index);
    if (!opened || !opened.face())
        return nullptr;
    // FreeType's metrics through HarfBuzz's FreeType functions, the tables from a face
    // whose copies are counted.
    HarfBuzzHandles::Font hb(hb_ft_font_create_referenced(opened.face()));
    if (!hb || hb_font_get_empty() == hb.get())
        return nullptr;
    const HarfBuzzHandles::Face tables = countedFace(opened.face(), &m_tableBytes, m_largestTable);
    if (!tables || tables.get() == hb_face_get_empty())
        return nullptr;
    hb_font_set_face(hb.get(), tables.get());
    while (int(m_faces.size()) >= m_capacity ||
           (!m_faces.empty() && m_tableBytes > m_maxTableBytes)) {
        m_byKey.remove(Key{m_faces.back().file, m_faces.back().index});
        m_faces.pop_back();
    }
    Face face;
    face.file = file;
    face.index = index;
    face.id = idOf(file, index);
    face.ft = opened.face();
    face.faceFile = std::move(opened);
    face.hb = std::move(hb);
    m_faces.push_front(std::move(face));
    m_byKey.insert(key, m_faces.begin());
    return &m_faces.front();
}

qreal FaceCache::pixelSize(qreal points, qreal dpi)
{
    return std::max<qreal>(1, std::round(points * dpi / 72));
}

bool FaceCache::setSize(Face &face, qreal pixels)
{
    const FT_F26Dot6 size = FT_F26Dot6(std::lround(pixels * 64));
    if (size == face.pixels)
        return true;
    FT_Face ft = face.ft;
    FT_Error error = 0;
    qreal strikeScale = 1;
    if (FT_IS_SCALABLE(ft)) {
        // At 72 dpi a point is a pixel: the em is exactly the pixels asked for.
        error = FT_Set_Char_Size(ft, 0, size, 72, 72);
    } else if (ft->num_fixed_sizes > 0) {
        // A face of bitmap strikes only (colour emoji, bitmap fonts): scaling a larger
        // strike down looks better than scaling a smaller one up.
        int best = -1;
        int largest = 0;
        for (int i = 0; i < ft->num_fixed_sizes; ++i) {
            const FT_Pos ppem = ft->available_sizes[i].y_ppem;
            if (ppem > ft->available_sizes[largest].y_ppem)
                largest = i;
            if (ppem >= size && (best < 0 || ppem < ft->available_sizes[best].y_ppem))
                best = i;
        }
        if (best < 0)
            best = largest;
        error = FT_Select_Size(ft, best);
        const FT_Pos ppem = ft->available_sizes[best].y_ppem;
        if (error == 0 && ppem <= 0)
            error = FT_Err_Invalid_Pixel_Size;
        if (error == 0)
            strikeScale = qreal(size) / qreal(ppem);
    } else {
        return false;
    }
    if (error != 0) {
        face.pixels = -1;
        return false;
    }
    face.pixels = size;
    face.strikeScale = strikeScale;
    hb_ft_font_changed(face.hb.get());
    return true;
}

void FaceCache::drop(const QByteArray &file)
{
    if (m_dropHook)
        m_dropHook(file);
    for (auto it = m_faces.begin(); it != m_faces.end();) {
        if (it->file == file) {
            m_byKey.remove(Key{it->file, it->index});
            it = m_faces.erase(it);
        } else {
            ++it;
        }
    }
}

void FaceCache::clear()
{
    m_byKey.clear();
    m_faces.clear();
    m_ids.clear();
}
