// The doubles live in their own files of this folder.
