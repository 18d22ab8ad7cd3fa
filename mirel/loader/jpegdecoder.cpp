#include "mirel/loader/jpegdecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg leaves through longjmp after an error. No function between guarded() and a call into the library
// may have a local variable with a destructor at that call.

namespace mirel {
namespace {

constexpr qint64 millisecondsBetweenPasses = 500;
// Each scan, however short, costs a walk over the whole image. Real files have about ten.
constexpr int maxScans = 100;
// libjpeg decodes at 1/2, 1/4 and 1/8 of the size in the same time or less.
constexpr int maxDenominator = 8;
// A file of several scans has the coefficients of its whole image kept at its full size, whatever the size it is
// decoded at: two bytes a pixel of each component. One that would take more is refused, as is one over the bound on
// pixels at every scale, rather than take gigabytes for a few hundred bytes that claim a huge size.
constexpr qint64 maxBufferedBytes = 16 * ImageDecoder::maxPixels;

qint64 bufferedBytes(const jpeg_decompress_struct& info)
{
    const auto roundUp = [](qint64 count, qint64 multiple) { return (count + multiple - 1) / multiple * multiple; };
    qint64 bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor)
            * roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

} // namespace

struct VJPEGFormat::Library {
    Library()
    {
        info.err = jpeg_std_error(&errors);
        info.client_data = this;
        errors.error_exit = errorExit;
        errors.output_message = [](j_common_ptr) {};
        jpeg_create_decompress(&info);

        source.init_source = source.term_source = [](j_decompress_ptr) {};
        source.fill_input_buffer = fillInputBuffer;
        source.skip_input_data = skipInputData;
        source.resync_to_restart = jpeg_resync_to_restart;
        info.src = &source;
    }
    ~Library() { jpeg_destroy_decompress(&info); }

    [[noreturn]] static void errorExit(j_common_ptr info)
    {
        char message[JMSG_LENGTH_MAX];
        info->err->format_message(info, message);
        qWarning("%s", message);
        std::longjmp(static_cast<Library*>(info->client_data)->errorJump, 1);
    }

    // Suspends until more has arrived. A cut progressive file is ended, so that its scans so far are shown. Where it
    // is cut inside a marker's segment, such as the tables or the header of the next scan, the library reads that
    // segment again from its start once it resumes: the segment is then taken for the end instead, since the end's
    // bytes in its place would read as a damaged segment.
    static boolean fillInputBuffer(j_decompress_ptr info)
    {
        static constexpr JOCTET endOfImage[] = { 0xFF, JPEG_EOI };
        if (!static_cast<Library*>(info->client_data)->eof || !info->buffered_image)
            return FALSE;
        if (info->unread_marker != 0) {
            info->unread_marker = JPEG_EOI;
            return FALSE;
        }
        info->src->next_input_byte = endOfImage;
        info->src->bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }

    static void skipInputData(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        const size_t now = std::min<size_t>(count, info->src->bytes_in_buffer);
        info->src->next_input_byte += now;
        info->src->bytes_in_buffer -= now;
        static_cast<Library*>(info->client_data)->stillToSkip += count - now;
    }

    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_source_mgr source {};
    std::jmp_buf errorJump {};
    size_t stillToSkip = 0;
    bool eof = false;
};

VJPEGFormat::VJPEGFormat()
    : m_library(std::make_unique<Library>())
{
}

VJPEGFormat::~VJPEGFormat() = default;

void VJPEGFormat::decode(const QByteArray& allBytesSoFar, bool eof)
{
    if (m_state == State::Ended)
        return;
    const size_t size = allBytesSoFar.size();
    const size_t start = std::min(m_consumed, size);
    m_library->source.next_input_byte = reinterpret_cast<const JOCTET*>(allBytesSoFar.constData()) + start;
    m_library->source.bytes_in_buffer = size - start;
    m_library->stillToSkip = m_consumed - start;
    m_library->eof = eof;

    if (!guarded(&VJPEGFormat::advance) || eof)
        m_state = State::Ended;
    if (m_state == State::Ended)
        m_library.reset();
    else
        m_consumed = size - m_library->source.bytes_in_buffer + m_library->stillToSkip;
}

void VJPEGFormat::dataPaused()
{
    if (m_state != State::Decompressing || !m_library->info.buffered_image)
        return;
    m_library->source.bytes_in_buffer = 0; // A pass of a scan that came whole reads nothing.
    if (!guarded(&VJPEGFormat::showLastWholeScan)) {
        m_state = State::Ended;
        m_library.reset();
    }
}

bool VJPEGFormat::guarded(void (VJPEGFormat::*step)())
{
    if (setjmp(m_library->errorJump))
        return false;
    (this->*step)();
    return true;
}

void VJPEGFormat::advance()
{
    jpeg_decompress_struct& info = m_library->info;
    if (m_state == State::Start && jpeg_read_header(&info, TRUE) != JPEG_SUSPENDED)
        m_state = readHeader() ? State::HeaderRead : State::Ended;
    // libjpeg's arithmetic decoding cannot wait for bytes in the middle of a scan: such a file is decoded whole.
    if (m_state == State::HeaderRead && info.arith_code && !m_library->eof)
        return;
    if (m_state == State::HeaderRead && jpeg_start_decompress(&info))
        m_state = createImage() ? State::Decompressing : State::Ended;
    if (m_state != State::Decompressing)
        return;
    if (info.buffered_image)
        decodeScans();
    else if (readRows())
        m_state = State::Ended;
}

bool VJPEGFormat::readHeader()
{
    jpeg_decompress_struct& info = m_library->info;
    info.buffered_image = jpeg_has_multiple_scans(&info);
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    info.dct_method = JDCT_IFAST;
    const J_COLOR_SPACE space = info.out_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK)
        return false;
    if (info.buffered_image && bufferedBytes(info) > maxBufferedBytes)
        return false;
    // A photo too large for the bounds is decoded smaller, and shown at its own size.
    const int denominator = setScaledSize(QSize(int(info.image_width), int(info.image_height)), maxDenominator);
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    return denominator != 0;
}

bool VJPEGFormat::createImage()
{
    const jpeg_decompress_struct& info = m_library->info;
    if (QSize(int(info.output_width), int(info.output_height)) != decodedSize())
        return false;
    m_image = QImage(decodedSize(), info.output_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_row.resize(size_t(decodedSize().width()) * info.output_components);
    m_sinceLastPass.start();
    return !m_image.isNull();
}

// Only scans that have arrived whole are shown, so an output pass never has to wait.
void VJPEGFormat::decodeScans()
{
    jpeg_decompress_struct& info = m_library->info;
    int status;
    do
        status = jpeg_consume_input(&info);
    while ((status != JPEG_SUSPENDED || (m_library->eof && info.unread_marker == JPEG_EOI))
        && status != JPEG_REACHED_EOI && info.input_scan_number <= maxScans);

    if (status != JPEG_SUSPENDED) {
        outputPass(status == JPEG_REACHED_EOI ? info.input_scan_number : maxScans);
        m_state = State::Ended;
    } else if (m_sinceLastPass.hasExpired(millisecondsBetweenPasses)) {
        showLastWholeScan();
    }
}

// The scan being read is not whole.
void VJPEGFormat::showLastWholeScan()
{
    if (const int scan = m_library->info.input_scan_number - 1; scan > m_lastShownScan)
        outputPass(scan);
}

void VJPEGFormat::outputPass(int scan)
{
    m_lastShownScan = scan;
    m_sinceLastPass.restart();
    jpeg_start_output(&m_library->info, scan);
    readRows();
    jpeg_finish_output(&m_library->info);
}

// False when the input ran out first.
bool VJPEGFormat::readRows()
{
    jpeg_decompress_struct& info = m_library->info;
    JSAMPROW row = m_row.data();
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        if (jpeg_read_scanlines(&info, &row, 1) == 0)
            return false;
        storeRow(y);
    }
    return true;
}

void VJPEGFormat::storeRow(int y)
{
    const jpeg_decompress_struct& info = m_library->info;
    rowsDecoded(y, 1);
    if (info.output_components == 1) {
        std::ranges::copy(m_row, m_image.scanLine(y));
        return;
    }
    const int inkMask = info.saw_Adobe_marker ? 0 : 0xFF; // Files with that marker store the inks inverted.
    auto* pixel = reinterpret_cast<QRgb*>(m_image.scanLine(y));
    for (const uchar* in = m_row.data(); in != m_row.data() + m_row.size(); in += info.output_components) {
        const auto light = [&](int ink) { return (in[ink] ^ inkMask) * (in[3] ^ inkMask) / 255; };
        *pixel++ = info.output_components == 3 ? qRgb(in[0], in[1], in[2]) : qRgb(light(0), light(1), light(2));
    }
}

} // namespace mirel
