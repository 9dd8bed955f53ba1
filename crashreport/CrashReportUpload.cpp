// The report's upload: the fields it sends, the multipart request that carries them, its
// boundary, and the submission that hands the request to the transfer.
#include "crashreport/CrashReporter.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/Buffer.h"
#include "framework/util/Common.h"

#include <chrono>

#include <sys/random.h>
#include <unistd.h>

namespace
{

constexpr const char* kBoundaryDashes = "---------------------------";
constexpr std::size_t kBoundaryRandomBytes = 12;
constexpr const char* kAttachmentField = "demofile";
constexpr const char* kAttachmentSentName = "quillo.dmo";

// A field name travels between quotation marks on a header line of its own.
bool IsSendableFieldName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
    {
        if (c == '"' || c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

// Tries of the system's generator before the boundary is drawn otherwise: a generator that
// keeps failing (an old kernel, a sandbox that refuses the call) never holds the report up.
constexpr int kRandomTries = 4;

// A mix of the clock, the process and a count of the draws: the boundary only has to differ
// from the report's bytes, which Boundary checks, and the count keeps every draw different.
void FallbackBytes(std::uint8_t* bytes, std::size_t count)
{
    static std::uint64_t draws = 0;
    std::uint64_t state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++draws * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < count; ++i)
    {
        // splitmix64's steps: every byte depends on all of the state.
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        bytes[i] = static_cast<std::uint8_t>(z ^ (z >> 31));
    }
}

std::string RandomBoundary()
{
    std::uint8_t bytes[kBoundaryRandomBytes] = {};
    std::size_t got = 0;
    for (int tries = 0; got < sizeof bytes && tries < kRandomTries; ++tries)
    {
        const ssize_t step = CrashReporter::boundaryRandomSource(bytes + got, sizeof bytes - got, 0);
        if (step > 0)
            got += static_cast<std::size_t>(step);
    }
    if (got < sizeof bytes)
        FallbackBytes(bytes + got, sizeof bytes - got);
    std::string boundary = kBoundaryDashes;
    for (std::uint8_t byte : bytes)
    {
        boundary += "0123456789abcdef"[byte >> 4];
        boundary += "0123456789abcdef"[byte & 0xF];
    }
    return boundary;
}

bool BoundaryFree(const std::string& boundary, const std::vector<CrashReporter::UploadField>& fields,
                  const std::string* attachment)
{
    for (const CrashReporter::UploadField& field : fields)
    {
        if (field.name.find(boundary) != std::string::npos || field.value.find(boundary) != std::string::npos)
            return false;
    }
    return attachment == nullptr || attachment->find(boundary) == std::string::npos;
}

void AppendPart(std::string& body, const std::string& boundary, const std::string& name,
                const std::string& value)
{
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
    body += "\r\n";
    body += value + "\r\n";
}

} // namespace

Vesk::HTTPTransfer CrashReporter::Transfer;
std::string CrashReporter::productName;
std::string CrashReporter::productVersion;
std::map<std::string, std::string> CrashReporter::extraFields;
std::string CrashReporter::attachment;
bool CrashReporter::attachmentRead = false;
std::string CrashReporter::sBoundary;
ssize_t (*CrashReporter::boundaryRandomSource)(void*, std::size_t, unsigned int) = ::getrandom;

bool CrashReporter::IsValidServerHost(const std::string& host)
{
    std::string name;
    std::uint16_t port = 0;
    return Vesk::HTTPTransfer::ParseServerAddress(host, name, port);
}

std::vector<CrashReporter::UploadField> CrashReporter::UploadFields()
{
    std::vector<UploadField> fields;
    for (const auto& [name, value] : extraFields)
    {
        if (IsSendableFieldName(name))
            fields.push_back({name, value});
    }
    fields.push_back({"prod", productName});
    fields.push_back({"version", productVersion});
    fields.push_back({"usertext", userText});
    fields.push_back({"errortitle", errorTitle});
    fields.push_back({"errortext", errorText});
    return fields;
}

bool CrashReporter::ReadAttachment(Vesk::VeskAppBase& files)
{
    attachment.clear();
    attachmentRead = false;
    if (uploadFileName.empty())
        return false;
    Vesk::Buffer buffer;
    if (!files.ReadBufferFromFile(uploadFileName, buffer))
        return false;
    attachment.assign(reinterpret_cast<const char*>(buffer.GetDataPtr()),
                      static_cast<std::size_t>(buffer.GetDataLen()));
    attachmentRead = true;
    return true;
}

std::string CrashReporter::Boundary(const std::vector<UploadField>& fields, const std::string* attached)
{
    // The boundary of a report stays for its retries, as long as nothing holds it.
    while (sBoundary.empty() || !BoundaryFree(sBoundary, fields, attached))
        sBoundary = RandomBoundary();
    return sBoundary;
}

void CrashReporter::SetBoundary(const std::string& boundary)
{
    sBoundary = boundary;
}

std::string CrashReporter::BuildRequest(const std::vector<UploadField>& fields, const std::string* attached,
                                        const std::string& host, const std::string& boundary)
{
    std::string body;
    for (const UploadField& field : fields)
        AppendPart(body, boundary, field.name, field.value);
    if (attached != nullptr)
    {
        body += "--" + boundary + "\r\n";
        body += std::string("Content-Disposition: form-data; name=\"") + kAttachmentField +
                "\"; filename=\"" + kAttachmentSentName + "\"\r\n";
        body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n";
        body += *attached + "\r\n";
    }
    body += "--" + boundary + "--\r\n";

    std::string request = "POST /vorlex_error.php HTTP/1.1\r\n";
    request += "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
    request += "User-Agent: Mozilla/4.0 (compatible; quillo)\r\n";
    request += "Host: " + host + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n";
    request += "\r\n";
    return request + body;
}

std::string CrashReporter::HostHeader(const std::string& serverHost)
{
    std::string host;
    std::uint16_t port = 0;
    if (!Vesk::HTTPTransfer::ParseServerAddress(serverHost, host, port))
        return std::string();
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    if (port != Vesk::HTTPTransfer::kDefaultPort)
        host += ":" + std::to_string(port);
    return host;
}

std::string CrashReporter::ReportRequest()
{
    const std::vector<UploadField> fields = UploadFields();
    const std::string* attached = attachFile ? &attachment : nullptr;
    return BuildRequest(fields, attached, HostHeader(ServerHost), Boundary(fields, attached));
}

void CrashReporter::SubmitReport()
{
    // Nothing is sent to a host that is not one.
    if (!IsValidServerHost(ServerHost))
        return;
    Transfer.SendRequest(ServerHost, ReportRequest());
}
