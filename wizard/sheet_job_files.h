// The sheet's glue between its pages and the job files: a new job, opening and saving the user
// file, and the save prompt put to the user. The job session decides; this moves the pages'
// texts in and out around it.
#pragma once

#include <string>

namespace zv {

class CJobSession;
class CPageJobBinding;
class CProfileReader;
class CPrompter;
class CRecentJobsMenu;
class CUserInfoPpg;

class CSheetJobFiles {
public:
    // Everything given must outlive the glue.
    CSheetJobFiles(CJobSession& session, CPageJobBinding& binding, const CProfileReader& profile,
                   CPrompter& prompter, CRecentJobsMenu& recentJobs, CUserInfoPpg& userInfo);

    // An empty job under path with the settings' contractor defaults, shown on the pages.
    bool NewJob(const std::string& path);
    // Reads the job at path and shows it; the tanks are judged again from their stored values.
    bool LoadUserFile(const std::string& path);
    // Writes the job under path.
    bool SaveUserFile(const std::string& path);
    // File > Save (askName false) and Save As... (true): writes the job under its file, asking
    // for one first when it has none or when asked to. False when the user cancelled, the name
    // cannot be kept or the save failed (reported).
    bool SaveJob(bool askName);
    // Every save that succeeded, whichever flow made it: the job joins the recent jobs.
    void OnSaved();
    // An existing file is read (and joins the recent jobs); a new name starts a new job.
    void OpenOrCreate(const std::string& path);
    // The save prompt; true when the caller may go on and replace or close the job.
    bool PromptSave();

private:
    // The User Info page's file box follows the job's file after a save under a new name.
    void ShowUserFile();

    CJobSession& m_session;
    CPageJobBinding& m_binding;
    const CProfileReader& m_profile;
    CPrompter& m_prompter;
    CRecentJobsMenu& m_recentJobs;
    CUserInfoPpg& m_userInfo;
};

}  // namespace zv
