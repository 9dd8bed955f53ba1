// The report's upload: the fields it sends, the multipart request that carries them, its
// boundary, and the submission that hands the request to the transfer.
#include "crashreport/CrashReporter.h"

#include "framework/app/VeskAppBase.h"
#include "framework/files/Buffer.h"
#include "framework/util/Common.h"

#include <sys/random.h>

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

std::string RandomBoundary()
{
    std::uint8_t bytes[kBoundaryRandomBytes] = {};
    std::size_t got = 0;
    while (got < sizeof bytes)
    {
        const ssize_t step = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (step > 0)
            got += static_cast<std::size_t>(step);
    }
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
