# The judge kits' names: qh3-judge-kit-<contest>-<platform>, the kit's folder,
# packed as .tar.gz (.zip for Windows). The one rule of them: qh3dat is compiled
# with these parts (QH3_KIT_*), and the judge-kit target names its archives by it.
set(QH3_KIT_PREFIX qh3-judge-kit-)
set(QH3_KIT_TAR_SUFFIX .tar.gz)
set(QH3_KIT_ZIP_SUFFIX .zip)

# The kit's folder name and its archive's file name, for `platform`.
function(qh3_judge_kit platform name_var archive_var)
    get_filename_component(contest_name ${QH3_CONTEST_FILE} NAME_WLE)
    set(name ${QH3_KIT_PREFIX}${contest_name}-${platform})
    if(platform MATCHES "^windows-")
        set(${archive_var} ${name}${QH3_KIT_ZIP_SUFFIX} PARENT_SCOPE)
    else()
        set(${archive_var} ${name}${QH3_KIT_TAR_SUFFIX} PARENT_SCOPE)
    endif()
    set(${name_var} ${name} PARENT_SCOPE)
endfunction()
