# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it installed the package's files into its staging folder: the folders that
# installing made there took the builder's umask (CMake's default folder mode is masked by it),
# and under 077 nobody but their owner could enter /usr/libexec/vantrel. Files keep the install
# rules' modes.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
