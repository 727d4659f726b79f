/*
 * Connects the sheet's pages to the job session for the new, open, save and save-prompt flows.
 * Each flow first calls PagesToJob so the session works on what the pages show, then lets the
 * session decide. New and loaded jobs are put back through JobToPages and UpdateAllPages(false),
 * and saves refresh the User Info file box afterwards. The save prompt's questions reach the user
 * through CPrompterSaveQuestions, which maps the prompter's message box and save dialog onto the
 * session's questions.
 */
#include "sheet_job_files.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "analysis/engine_settings.h"
#include "base/string_table.h"
#include "job/job_session.h"
#include "job/judgement.h"
#include "page_job_binding.h"
#include "prompter.h"
#include "recent_jobs_menu.h"
#include "user_info_ppg.h"

namespace zv {
namespace {

// The save prompt's questions, put to the user through the sheet's prompter.
class CPrompterSaveQuestions : public CSaveQuestions {
public:
    explicit CPrompterSaveQuestions(CPrompter& prompter) : m_prompter(prompter) {}

    Answer AskToSave(const std::string& question) override {
        // Any answer other than Yes or No, such as closing the box, counts as Cancel.
        switch (m_prompter.MessageBox(question, CPrompter::Icon::Question,
                                      CPrompter::Buttons::YesNoCancel)) {
            case CPrompter::Answer::Yes:
                return Answer::Yes;
            case CPrompter::Answer::No:
                return Answer::No;
            default:
                return Answer::Cancel;
        }
    }
    std::optional<std::string> AskWhereToSave(const std::string& initialName) override {
        const std::optional<std::string> chosen =
            m_prompter.GetSaveFileName(UserFileDialogOptions(initialName));
        if (!chosen) {
            return std::nullopt;
        }
        // The chosen name gets the "usr" default extension applied; a cancelled dialog yields no
        // name.
        return ApplyDefaultExtension(*chosen, "usr");
    }

private:
    CPrompter& m_prompter;
};

}  // namespace

CSheetJobFiles::CSheetJobFiles(CJobSession& session, CPageJobBinding& binding,
                               const CProfileReader& profile, CPrompter& prompter,
                               CRecentJobsMenu& recentJobs, CUserInfoPpg& userInfo)
    : m_session(session),
      m_binding(binding),
      m_profile(profile),
      m_prompter(prompter),
      m_recentJobs(recentJobs),
      m_userInfo(userInfo) {}

bool CSheetJobFiles::NewJob(const std::string& path) {
    m_binding.PagesToJob();
    m_session.New(path, CContractorDefaults::Read(m_profile));
    m_binding.JobToPages();
    // The result is UpdateAllPages' result.
    return m_binding.UpdateAllPages(false);
}

bool CSheetJobFiles::LoadUserFile(const std::string& path) {
    m_binding.PagesToJob();
    // A failed load returns false before the tanks are judged again or the pages are reloaded.
    if (!m_session.Load(path)) {
        return false;
    }
    // The list shows what the stored values say, not the word a file carries.
    const CEngineSettings inForce = CEngineSettings::Read(m_profile);
    for (CTankInfo& tank : m_session.Tanks()) {
        ApplyJudgement(tank, inForce);
    }
    m_binding.JobToPages();
    return m_binding.UpdateAllPages(false);
}

bool CSheetJobFiles::SaveUserFile(const std::string& path) {
    m_binding.PagesToJob();
    return m_session.Save(path);
}

bool CSheetJobFiles::SaveJob(bool askName) {
    m_binding.PagesToJob();
    // The target starts as the job's current user file and is asked for only when it is empty or
    // askName is set.
    std::string target = m_session.Job().m_strUserFile;
    if (askName || target.empty()) {
        const std::optional<std::string> chosen =
            m_prompter.GetSaveFileName(UserFileDialogOptions(target));
        if (!chosen) {
            return false;
        }
        target = ApplyDefaultExtension(*chosen, "usr");
        // A longer name could never be validated out of the user-file box again.
        if (static_cast<int>(target.size()) > CUserInfoPpg::kMaxUserFile) {
            m_prompter.MessageBox(FormatString(kIdsMaxChars, CUserInfoPpg::kMaxUserFile),
                                  CPrompter::Icon::Warning, CPrompter::Buttons::Ok);
            return false;
        }
    }
    // The file box is refreshed whether or not the save succeeded.
    const bool saved = m_session.Save(target);
    ShowUserFile();
    return saved;
}

void CSheetJobFiles::OnSaved() {
    m_recentJobs.Remember(m_session.Job().m_strUserFile);
}

void CSheetJobFiles::ShowUserFile() {
    std::string& userFile = m_userInfo.m_strUserFile;
    // The box is written and pushed to the page only when it differs from the job's file.
    if (userFile != m_session.Job().m_strUserFile) {
        userFile = m_session.Job().m_strUserFile;
        m_userInfo.UpdateData(false);
    }
}

void CSheetJobFiles::OpenOrCreate(const std::string& path) {
    std::error_code error;
    // When the existence check fails, the error is set and the path counts as absent, so a new job
    // is started under it.
    if (std::filesystem::exists(path, error)) {
        if (LoadUserFile(path)) {
            // Only a successful load joins the recent jobs; a new job does not.
            m_recentJobs.Remember(path);
        }
    } else {
        NewJob(path);
    }
}

bool CSheetJobFiles::PromptSave() {
    m_binding.PagesToJob();
    CPrompterSaveQuestions questions(m_prompter);
    const bool goOn = m_session.PromptSave(questions);
    // A save under a new name makes it the job's user file.
    ShowUserFile();
    return goOn;
}

}  // namespace zv
