# Tab completion of wurlo-cli's options and arguments for bash.

_wurlo_cli_model_files() {
    # Part and assembly files with or without a version number, and folders
    # to walk into.
    local IFS=$'\n' f
    local -a found
    found=($(compgen -f -- "$cur"))
    COMPREPLY=()
    for f in "${found[@]}"; do
        if [[ -d $f ]]; then
            COMPREPLY+=("$f/")
        else
            shopt -q nocasematch; local was=$?
            shopt -s nocasematch
            if [[ $f =~ \.(prt|asm)(\.[0-9]+)?$ ]]; then COMPREPLY+=("$f"); fi
            ((was)) && shopt -u nocasematch
        fi
    done
    compopt -o nospace -o filenames 2>/dev/null
}

_wurlo_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}

    case $prev in
        --batch | -o | --search-path | --survey)
            COMPREPLY=($(compgen -d -- "$cur"))
            compopt -o filenames 2>/dev/null
            return ;;
        --csv | --xlsx | --index | --merge | --check | --junit | --serve | --token-file)
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            return ;;
        --values)
            COMPREPLY=($(compgen -W "text table" -- "$cur"))
            return ;;
        --bom)
            _wurlo_cli_model_files
            return ;;
        -p | --jobs | --depth | --shard | --query | --search | --where-used | --since | --listen)
            return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-p -o --values --json --csv --csv-raw --xlsx --batch --jobs --latest
            --typed --no-report --survey --bom --search-path --flat --depth --index --full
            --shard --query --search --where-used --changes --since --merge --check --junit --serve --listen
            --token-file --help --version" -- "$cur"))
        return
    fi
    _wurlo_cli_model_files
}

complete -F _wurlo_cli wurlo-cli
