/*
 * Tests the SSL settings, certificate stores, name parser and certificate dialog against real
 * files in the temporary home. Several tests first write a configuration file by hand, let the
 * class under test read and change it, and then look at the file itself, so they pin down the
 * stored format as well as the answers. The certificates used are default-made and empty, and no
 * connection is opened.
 */
#include "dropin/vconfig.h"
#include "ssl/gui/vsslcertdlg.h"
#include "ssl/sslfiles.h"
#include "ssl/vssl.h"
#include "ssl/vsslcertificatecache.h"
#include "ssl/vsslcertificatehome.h"
#include "ssl/vsslx509map.h"
#include "tests/support/environment.h"
#include "vylcore/datastream.h"

#include <QFile>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

QString configPath(const QString& name)
{
    return homePath(".vyl/share/config/" + name);
}

// The status starts zeroed, so a missing file gives mode 0 and fails a comparison with 0600. The
// mask removes the file type bits.
unsigned modeOf(const QString& name)
{
    struct stat status {};
    ::stat(QFile::encodeName(configPath(name)).constData(), &status);
    return status.st_mode & ALLPERMS;
}

} // namespace

TEST(SslSettings, HaveDefaultsAndSurviveASave)
{
    // `OnLeave` stands in a foreign group, so it must not change `warnOnLeave()`, which keeps its
    // default of true.
    writeFile(configPath("cryptodefaults"), "[Warnings]\nOnMixed=false\n[Other]\nOnLeave=false\n");
    {
        VSSLSettings settings;
        EXPECT_TRUE(settings.sslv2() && settings.tlsv1() && settings.warnOnLeave() && settings.warnOnRevoked());
        EXPECT_FALSE(settings.warnOnMixed() || settings.warnOnEnter() || settings.useEGD());
        EXPECT_TRUE(settings.getEGDPath().isNull());
        settings.setSSLv2(false);
        settings.save();
    }
    const QByteArray file = readFile(configPath("cryptodefaults"));
    // A save writes eleven booleans, defaults included. The one added is `OnLeave` in `[Other]`,
    // which the save has to leave in place.
    EXPECT_EQ(file.count("=true") + file.count("=false"), 11 + 1);

    // A second object shows that the change went through the file. `defaults()` then goes back to
    // the built-in values, not the stored ones: the file still says `OnMixed=false`.
    VSSLSettings settings;
    EXPECT_TRUE(!settings.sslv2() && settings.sslv3());
    settings.defaults();
    EXPECT_TRUE(settings.sslv2() && settings.warnOnMixed());
}

TEST(SslCertificate, OfAConnectionIsEmptyAndNeverValid)
{
    VSSL connection;
    const VSSLCertificate& certificate = connection.peerInfo().getPeerCertificate();
    EXPECT_FALSE(certificate.isValid());
    EXPECT_EQ(VSSLCertificate::verifyText(certificate.validate()), "SSL support was not found.");
    EXPECT_EQ(VSSLCertificate::verifyText(VSSLCertificate::VSSLValidation { 42 }), "The certificate is invalid.");
    EXPECT_EQ(certificate.toPem(), "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
}

TEST(SslCertificateCache, KeepsPoliciesPrivatelyAndDropsExpiredOnes)
{
    // Two groups share a date long past, but `kept` is permanent and survives. `undated` has no
    // expiry and survives too, so only `gone` is dropped.
    writeFile(configPath("vsslpolicies"),
        "[gone]\nExpires=2001,1,1,0,0,0\n[kept]\nExpires=2001,1,1,0,0,0\nPermanent=true\n[undated]\nPolicy=1\n");
    VSSLCertificateCache cache;
    const VSSLCertificate certificate;
    const VSSLCertificateCache::VSSLCertificatePolicy policy { 7 };
    EXPECT_FALSE(cache.seenCertificate(certificate));
    cache.addCertificate(certificate, policy, false);
    EXPECT_EQ(cache.getPolicyByCertificate(certificate), policy);
    EXPECT_FALSE(cache.isPermanent(certificate) || cache.seenCN("other"));

    const VConfig saved("vsslpolicies", true);
    // The entry for the empty certificate lies in the default group, which is why the next line
    // can read its `Expires` without choosing a group.
    EXPECT_EQ(saved.groupList(), QStringList({ "<default>", "kept", "undated" }));
    // An entry that is not permanent lasts an hour from when it is added; 30 seconds are allowed
    // for a slow run.
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(saved.readDateTimeEntry("Expires")), 3600, 30);
    EXPECT_EQ(modeOf("vsslpolicies"), 0600u);

    cache.addCertificate(certificate, policy, true);
    EXPECT_TRUE(cache.isPermanent(certificate));
    EXPECT_TRUE(cache.removeByCertificate(certificate));
    EXPECT_FALSE(cache.removeByCN(""));
    EXPECT_FALSE(readFile(configPath("vsslpolicies")).contains("Policy=7"));
}

TEST(SslCertificateHome, ListsEveryNameAndProtectsPasswords)
{
    writeFile(configPath("vsslcertificates"), "[b]\nPassword=plain\n[a]\nPassword=\n");
    const VSSLPKCS12 container;
    // Sixty characters with a non-ASCII letter in each repeat, so a loss in length or encoding
    // would show. The ASCII part "cret" is what the stored form is searched for below.
    const QString password = u"sécret"_s.repeated(10);
    VSSLCertificateHome::addCertificate(&container, password);
    EXPECT_EQ(VSSLCertificateHome::getCertificateList(), QStringList({ "a", "b" }));
    EXPECT_EQ(modeOf("vsslcertificates"), 0600u);
    EXPECT_EQ(modeOf("vsslkey"), 0600u);

    const QString stored = VConfig("vsslcertificates", true).readEntry("Password");
    EXPECT_FALSE(stored.contains("cret"));
    EXPECT_EQ(SslFiles::recoverPassword(stored), password);
    // Text that was never protected comes back unchanged, so plain entries such as the one in
    // `[b]` stay readable.
    EXPECT_EQ(SslFiles::recoverPassword("plain"), "plain");
    QFile::remove(configPath("vsslkey"));
    EXPECT_NE(SslFiles::recoverPassword(stored), password);

    // Nor does a pipe in the key's place, which is not opened: that would wait for a writer.
    QFile::remove(configPath("vsslkey"));
    // `mkfifo` fails if the name exists, so the path is cleared first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(configPath("vsslkey")).constData(), 0600), 0);
    EXPECT_NE(SslFiles::recoverPassword(stored), password);
    // With no usable key the result is empty, rather than the password in readable form.
    EXPECT_TRUE(SslFiles::protectPassword(password).isEmpty());
    QFile::remove(configPath("vsslkey"));
}

TEST(SslCertificateHome, AKeyThatCouldNotBeWrittenIsMadeAgain)
{
    rlimit original;
    getrlimit(RLIMIT_FSIZE, &original);
    // Only the soft limit drops to 10 bytes. The hard limit is kept, because an ordinary process
    // could not raise it again.
    const rlimit small { 10, original.rlim_max };
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const QString refused = SslFiles::protectPassword(u"secret"_s);
    // The limit is lifted before any expectation, since it holds for every file the process
    // writes, including redirected test output.
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(refused.isEmpty());

    // What the refused attempt left behind must not count as a key: this call has to produce one
    // that recovers the password.
    const QString stored = SslFiles::protectPassword(u"secret"_s);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(SslFiles::recoverPassword(stored), "secret");
}

TEST(SslCertificateHome, RemembersAChoiceForEachHostAndForTheRest)
{
    VSSLCertificateHome::setDefaultCertificate(u"one"_s, u"yes.example"_s, true, false);
    VSSLCertificateHome::setDefaultCertificate(u"two"_s, u"no.example"_s, false, true);
    VSSLCertificateHome::setDefaultCertificate(u"three"_s, false, false);
    bool prompt = false;
    EXPECT_EQ(VSSLCertificateHome::getDefaultCertificateName("yes.example", nullptr, nullptr), "one");
    EXPECT_EQ(VSSLCertificateHome::getDefaultCertificateName("no.example", nullptr, &prompt), "");
    EXPECT_TRUE(prompt);
    // `prompt` is still true from the host's answer, so the false below proves that this call
    // writes it.
    EXPECT_EQ(VSSLCertificateHome::getDefaultCertificateName(nullptr, &prompt), "three");
    EXPECT_FALSE(prompt);
}

TEST(SslX509Map, SplitsANameAndJoinsRepeatedKeys)
{
    // A value ends at a second equals sign, so CN is "host" and not "host=x". The doubled slash
    // adds nothing, and a key without a value is present, not null.
    VSSLX509Map map("/OU=a/CN=host=x//OU=b/flag");
    EXPECT_EQ(map.getValue("OU"), "a\nb");
    EXPECT_EQ(map.getValue("CN"), "host");
    EXPECT_FALSE(map.getValue("flag").isNull());
    map.reset("/C=NZ");
    EXPECT_TRUE(map.getValue("CN").isNull());
}

TEST(SslCertificateDialog, OffersTheNamesOnlyForSending)
{
    VSSLCertDlg dialog;
    EXPECT_EQ(dialog.getChoice(), "");
    dialog.setup({ "", "one", "two" }, true, false);
    const auto* list = dialog.findChild<QTreeWidget*>();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.getChoice(), "one");
    EXPECT_TRUE(dialog.saveChoice());
    EXPECT_FALSE(dialog.wantsToSend() || list->isEnabled());

    // The first radio button is the one for sending; clicking it enables the list and must uncheck
    // the last.
    const auto choices = dialog.findChildren<QRadioButton*>();
    choices.first()->click();
    EXPECT_TRUE(dialog.wantsToSend() && list->isEnabled() && !choices.last()->isChecked());
}

TEST(SslCertificateDialog, AnswerTravelsOnAStream)
{
    const VSSLCertDlgRet sent { true, "one", true, false };
    // The last two fields travel in reverse order: `true, false` in the structure is written as 0,
    // 1.
    EXPECT_EQ(pack(sent), pack(qint8 { 1 }, u"one"_s, qint8 { 0 }, qint8 { 1 }));
    VSSLCertDlgRet received;
    // Only 1 reads as true: the 2 here must give false for the last field, or `received` would
    // differ from `sent`.
    ASSERT_TRUE(unpack(pack(qint8 { 1 }, u"one"_s, qint8 { 2 }, qint8 { 1 }), received));
    EXPECT_EQ(received, sent);
}
