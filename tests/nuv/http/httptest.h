// The fixture of the HTTP tests: real jobs and slaves, a scripted server, the authorization cache and a scripted user.
#pragma once

#include "dropin/nuv/vauthcacheserver.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "nuv/http/httpcache.h"
#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteduser.h"
#include "tests/support/transfer.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <memory>

#define ZLIB_CONST
#include <zlib.h>

namespace Test {

enum class Wrapper { Gzip = MAX_WBITS + 16, Zlib = MAX_WBITS, Raw = -MAX_WBITS };

inline QByteArray compressed(const QByteArray& bytes, Wrapper wrapper = Wrapper::Gzip)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, static_cast<int>(wrapper), MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    QByteArray output(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(bytes.constData());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = output.size();
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    return output.left(stream.total_out);
}

inline QByteArray chunk(const QByteArray& bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

inline VURL withLogin(VURL url, const QString& user, const QString& password = {})
{
    url.setUser(user);
    url.setPass(password);
    return url;
}

inline void writeSetting(const QString& group, const QString& key, const QString& value)
{
    const VConfigGroupSaver saver(VGlobal::config(), group);
    VGlobal::config()->writeEntry(key, value);
}

class HttpTest : public testing::Test {
protected:
    using Result = std::unique_ptr<Transfer>;

    HttpTest()
    {
        m_authCache.setObjId("authcache");
        m_authCache.wipeAuthCache();
        writeFile(stampPath(), {}); // Keeps the cleaner away.
    }

    // A slave reads the environment and the stamp only once, so none may live on into the next test.
    ~HttpTest() override
    {
        m_blocked.clear();
        EXPECT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
    }

    static Result start(Nuv::TransferJob* job, const Nuv::MetaData& metaData = {})
    {
        job->addMetaData(metaData);
        return std::make_unique<Transfer>(job);
    }

    static Result run(Nuv::TransferJob* job, const Nuv::MetaData& metaData = {})
    {
        Result transfer = start(job, metaData);
        EXPECT_TRUE(transfer->wait());
        return transfer;
    }

    static Result fetch(const VURL& url, const Nuv::MetaData& metaData = {}) { return run(Nuv::get(url), metaData); }
    Result fetch(const char* path, const Nuv::MetaData& metaData = {}) { return fetch(server.url(path), metaData); }

    // Slaves end when their protocol has no job. This occupies two of the three for good, so that all further
    // requests go through the third and can reuse its connection.
    void keepOneSlave()
    {
        m_blocker.hold("/");
        for (int i = 0; i < 2; ++i)
            m_blocked.push_back(start(Nuv::get(m_blocker.url())));
        ASSERT_TRUE(waitUntil([this] { return m_blocker.held().size() == 2; }));
    }

    static QString stampPath() { return QDir(Http::defaultCacheDirectory()).filePath("cleaned"); }
    static QString entryPath(const VURL& url) { return Http::CacheKey(Http::defaultCacheDirectory(), url).path; }

    static QStringList cacheFiles()
    {
        QStringList paths;
        for (QDirIterator files(
                 Http::defaultCacheDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             files.hasNext();) {
            if (files.next(); files.fileName() != "cleaned")
                paths << files.filePath();
        }
        return paths;
    }

    HttpServer server;
    ScriptedUser user;

private:
    VAuthCacheServer m_authCache;
    HttpServer m_blocker;
    std::vector<Result> m_blocked;
};

} // namespace Test
